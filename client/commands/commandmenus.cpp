/*
 * Tracks, per command code, whether its menu entry shows and what it is called, plus which command
 * groups show, using the catalogue's per-model rights strings. BuildCommandMenu drives it: it
 * hides everything, records the selected vehicle ids, and collects the distinct terminal models of
 * the vehicles the registries know. It then applies one model's rights directly or, for several
 * models, only the codes every model grants. entry() and groupVisible() read the result, and
 * ApplyCommandRight can also act alone on a single code.
 */
#include "commandmenus.h"

#include "registries.h"
#include "tdm.h"
#include "textutil.h"

CommandMenus::CommandMenus(const CommandCatalogueLists& catalogue, const Registries& registries)
    : m_catalogue(catalogue)
    , m_registries(registries)
{
    // Every known code starts hidden under its built-in caption; later right updates only touch
    // codes seeded here.
    for (const CommandEntry& command : CommandEntries()) {
        m_entries.insert(command.code, {false, command.caption, command.caption});
    }
}

void CommandMenus::HideCommandMenus()
{
    for (EntryState& state : m_entries) {
        state.visible = false;
    }
    m_groups.fill(false);
}

void CommandMenus::ApplyCommandRight(int code, const QString& right, const QString& name)
{
    const auto found = m_entries.find(code);
    if (found == m_entries.end()) {
        return;
    }
    // Only a trimmed "1" makes the entry visible. The caption is replaced even when the right
    // hides the entry, so an empty name leaves an empty caption.
    found->visible = TrimText(right) == u"1";
    found->caption = TrimText(name);
    found->hint = found->caption;
}

void CommandMenus::BuildCommandMenu(const QList<std::optional<int>>& numbers, bool fromVehicleList, bool selectionOnly)
{
    if (!selectionOnly) {
        HideCommandMenus();
    }
    // The selection is stored even when selectionOnly skips the menus. Rows without a number are
    // left out, and a vehicle the registries don't know still counts as selected but adds no
    // model.
    CommandSelection selection{{}, fromVehicleList};
    QStringList models;
    for (const std::optional<int>& number : numbers) {
        if (!number) {
            continue;
        }
        selection.vehicleIds.append(*number);
        if (const TCarInfo* car = m_registries.FindCarById(*number)) {
            const QString model = QString::number(car->terminalModelCode);
            if (!models.contains(model)) {
                models.append(model);
            }
        }
    }
    m_selection = std::move(selection);
    if (selectionOnly) {
        return;
    }
    // With no known model nothing is applied, so after the hide above every entry and group stays
    // hidden.
    if (models.size() == 1) {
        applyOneModel(models.first());
    } else if (models.size() > 1) {
        applyModelsInCommon(models);
    }
}

CommandMenus::ModelRights CommandMenus::rightsOf(const QString& model) const
{
    // Codes and names are comma lists, and rights holds one character per code, matched by
    // position.
    return {m_catalogue.CodesByModel.value(model).split(u','), m_catalogue.NamesByModel.value(model).split(u','),
            m_catalogue.RightsByModel.value(model)};
}

void CommandMenus::showGroup(const QString& groupText)
{
    bool isGroup = false;
    // Text that isn't a number, or falls outside 1..CommandGroupCount, is ignored; group 3 sets
    // m_groups[2].
    const int group = TrimText(groupText).toInt(&isGroup);
    if (isGroup && group >= 1 && group <= CommandGroupCount) {
        m_groups[std::size_t(group - 1)] = true;
    }
}

void CommandMenus::applyOneModel(const QString& model)
{
    const ModelRights listed = rightsOf(model);
    // An empty rights string leaves every entry as it was.
    if (listed.rights.isEmpty()) {
        return;
    }
    // Pairs stop at the shorter of codes and rights, and a missing name gives an empty caption.
    // E.g. codes "5,7,9" with rights "10": 5 shows, 7 is hidden and 9 is left untouched.
    for (qsizetype i = 0; i < listed.codes.size() && i < listed.rights.size(); ++i) {
        bool isNumber = false;
        const int code = listed.codes.at(i).toInt(&isNumber);
        // A code that is no number ends the branch, as any fault here does.
        if (!isNumber) {
            return;
        }
        const QChar right = listed.rights.at(i);
        ApplyCommandRight(code, QString(right), listed.names.value(i));
        // Only a granted code makes its group visible.
        if (right == u'1') {
            showGroup(m_catalogue.CommandGroupByCode.value(listed.codes.at(i)));
        }
    }
}

void CommandMenus::applyModelsInCommon(const QStringList& models)
{
    struct TCMDVisible_mx {
        QString code;
        QString name;
        int count = 0;
        QString group;
    };
    QList<TCMDVisible_mx> permitted;
    QHash<QString, qsizetype> byCode;
    for (const QString& model : models) {
        const ModelRights listed = rightsOf(model);
        for (qsizetype i = 0; i < listed.codes.size() && i < listed.rights.size(); ++i) {
            const QString code = TrimText(listed.codes.at(i));
            if (listed.rights.at(i) != u'1' || code.isEmpty()) {
                continue;
            }
            const QString name = TrimText(listed.names.value(i));
            // The first sighting records the code in order with count 1. Later models raise the
            // count and fill a name or group that was still blank.
            const auto known = byCode.constFind(code);
            if (known == byCode.cend()) {
                byCode.insert(code, permitted.size());
                permitted.append({code, name, 1, m_catalogue.CommandGroupByCode.value(code)});
                continue;
            }
            TCMDVisible_mx& entry = permitted[*known];
            ++entry.count;
            if (entry.name.isEmpty()) {
                entry.name = name;
            }
            if (entry.group.isEmpty()) {
                entry.group = m_catalogue.CommandGroupByCode.value(code);
            }
        }
    }
    for (const TCMDVisible_mx& entry : permitted) {
        bool isNumber = false;
        const int code = entry.code.toInt(&isNumber);
        // Only codes granted by every model are shown. E.g. model A grants 5 and 7, model B grants
        // 7: code 7 reaches count 2, equal to the two models, and shows, while 5 stays hidden.
        if (entry.count == models.size() && isNumber) {
            ApplyCommandRight(code, QStringLiteral("1"), entry.name);
            showGroup(entry.group);
        }
    }
}

const CommandMenus::EntryState& CommandMenus::entry(int code) const
{
    // An unknown code gets a shared hidden entry with an empty caption and hint, so callers always
    // receive a reference.
    static const EntryState none;
    const auto found = m_entries.constFind(code);
    return found == m_entries.cend() ? none : *found;
}

bool CommandMenus::groupVisible(int group) const
{
    return group >= 1 && group <= CommandGroupCount && m_groups[std::size_t(group - 1)];
}
