/*
 * Puts the alarm handling entries into the grid's row menu. Four actions each pass the grid's
 * selected model rows to one AlarmHandling handler, and an embedded editable combo box closes the
 * selected alarms with a result. The grid's cell clicks and menu opening are forwarded to the
 * handling. Each menuChanged from the handling runs refresh, which copies the enabled states and
 * the result text from the handling. The constructor calls refresh once, so the menu matches the
 * handling from the start.
 */
#include "alarmhandlingmenu.h"

#include "alarmhandling.h"
#include "gridview.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QWidgetAction>

AlarmHandlingMenu::AlarmHandlingMenu(GridView& view, AlarmHandling& handling, QObject* parent)
    : QObject(parent)
    , m_view(view)
    , m_handling(handling)
{
    QMenu& menu = view.rowMenu();
    // Takes the handler as a member-function pointer, so one helper sets the caption, object name
    // and call for every item; the selection is read when the action fires, not when the menu is
    // built.
    auto item = [&](const QString& name, const QString& caption, void (AlarmHandling::*handler)(const QList<int>&)) {
        QAction* action = menu.addAction(caption, this, [this, handler] { (m_handling.*handler)(m_view.selectedModelRows()); });
        action->setObjectName(name);
        return action;
    };
    m_take = item(QStringLiteral("AlarmBSPanel_Action"), QStringLiteral("处理当前报警"), &AlarmHandling::AlarmBSPanel_ActionClick);
    m_mute = item(QStringLiteral("AlarmBSPanel_Stop"), QStringLiteral("屏蔽当前报警"), &AlarmHandling::AlarmBSPanel_StopClick);
    m_clear = item(QStringLiteral("AlarmBSPanel_Clear"), QStringLiteral("直接清除报警"), &AlarmHandling::AlarmBSPanel_ClearClick);
    m_contact = item(QStringLiteral("AlarmBSPanel_Link"), QStringLiteral("报警联系"), &AlarmHandling::AlarmBSPanel_LinkClick);

    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->addWidget(new QLabel(QStringLiteral("完成报警处理操作:")));
    m_resultBox = new QComboBox;
    m_resultBox->setObjectName(QStringLiteral("AlarmBSPanel_result"));
    m_resultBox->setEditable(true);
    // A typed result closes its alarms; it does not join the offered ones.
    m_resultBox->setInsertPolicy(QComboBox::NoInsert);
    // The empty first item lets the box hold no result, and index -1 starts the edit line blank.
    m_resultBox->addItem(QString());
    m_resultBox->addItems(Results);
    m_resultBox->setCurrentIndex(-1);
    layout->addWidget(m_resultBox, 1);
    m_result = new QWidgetAction(&menu);
    m_result->setObjectName(QStringLiteral("AlarmBSPanel_result"));
    m_result->setDefaultWidget(box);
    menu.addAction(m_result);

    // A chosen item or a typed text confirmed with Enter; the menu goes first so that the
    // confirmation is not hidden behind it.
    connect(m_resultBox, &QComboBox::textActivated, this, [this, &menu](const QString& text) {
        menu.close();
        m_handling.AlarmBSPanel_resultChange(m_view.selectedModelRows(), text);
    });
    connect(&view, &QAbstractItemView::clicked, &handling, &AlarmHandling::car_alarm_gridstrTableView1CellClick);
    connect(&view, &GridView::rowMenuOpening, &handling, &AlarmHandling::car_alarm_gridstrContextPopup);
    connect(&handling, &AlarmHandling::menuChanged, this, &AlarmHandlingMenu::refresh);
    refresh();
}

void AlarmHandlingMenu::refresh()
{
    m_take->setEnabled(m_handling.takeEnabled());
    // The three handling items and the result widget share one flag; only taking an alarm has its
    // own.
    for (QAction* action : {m_mute, m_clear, m_contact, static_cast<QAction*>(m_result)}) {
        action->setEnabled(m_handling.handlingEnabled());
    }
    // Written only when it differs from the handling's text, so a refresh with nothing new leaves
    // the edit line as it is.
    if (m_resultBox->currentText() != m_handling.resultText()) {
        m_resultBox->setEditText(m_handling.resultText());
    }
}
