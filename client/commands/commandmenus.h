#pragma once

#include "commandcodes.h"

#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <optional>

struct CommandCatalogueLists;
class Registries;

// The vehicles the command menus act on and where they were chosen.
struct CommandSelection {
    QList<int> vehicleIds;
    // Taken from the full vehicle list rather than the live table.
    bool fromVehicleList = false;
};

// Which command entries and groups the signed-in user sees for the vehicles chosen, and what
// each entry is called: rebuilt each time a command sub-menu opens.
class CommandMenus {
public:
    struct EntryState {
        bool visible = false;
        QString caption;
        QString hint;
    };

    CommandMenus(const CommandCatalogueLists& catalogue, const Registries& registries);

    void HideCommandMenus();
    void ApplyCommandRight(int code, const QString& right, const QString& name);
    // numbers: the vehicle number of each selected row in selection order, nothing for a row
    // without one.
    void BuildCommandMenu(const QList<std::optional<int>>& numbers, bool fromVehicleList, bool selectionOnly);

    const EntryState& entry(int code) const;
    // Groups are numbered 1 to 5.
    bool groupVisible(int group) const;
    // Nothing until a menu has been built.
    const std::optional<CommandSelection>& selection() const { return m_selection; }

private:
    struct ModelRights {
        QStringList codes;
        QStringList names;
        QString rights;
    };
    ModelRights rightsOf(const QString& model) const;
    void showGroup(const QString& groupText);
    void applyOneModel(const QString& model);
    void applyModelsInCommon(const QStringList& models);

    const CommandCatalogueLists& m_catalogue;
    const Registries& m_registries;
    QHash<int, EntryState> m_entries;
    std::array<bool, CommandGroupCount> m_groups{};
    std::optional<CommandSelection> m_selection;
};
