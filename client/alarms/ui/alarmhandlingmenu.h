#pragma once

#include <QObject>
#include <QStringList>

class AlarmHandling;
class GridView;
class QAction;
class QComboBox;
class QWidgetAction;

// The alarm grid's handling items in its row menu, in their order, enabled as the handling
// state says; the grid's cell clicks and the opening of its menu reach the handling. Add it
// before the grid's shared commands so that the items come first.
class AlarmHandlingMenu final : public QObject {
    Q_OBJECT

public:
    // The results "完成报警处理操作:" offers after its empty first item.
    static inline const QStringList Results = {
        QStringLiteral("已核实报警"), QStringLiteral("系统误报"), QStringLiteral("误操作"),       QStringLiteral("车辆维修"),
        QStringLiteral("设备检修"),   QStringLiteral("用户自测"), QStringLiteral("未能核实报警"),
    };

    AlarmHandlingMenu(GridView& view, AlarmHandling& handling, QObject* parent = nullptr);

    QAction* takeAction() const { return m_take; }
    QAction* muteAction() const { return m_mute; }
    QAction* clearAction() const { return m_clear; }
    QAction* contactAction() const { return m_contact; }
    QWidgetAction* resultAction() const { return m_result; }
    QComboBox* resultBox() const { return m_resultBox; }

private:
    void refresh();

    GridView& m_view;
    AlarmHandling& m_handling;
    QAction* m_take;
    QAction* m_mute;
    QAction* m_clear;
    QAction* m_contact;
    QWidgetAction* m_result;
    QComboBox* m_resultBox;
};
