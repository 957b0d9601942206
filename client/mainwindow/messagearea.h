#pragma once

#include <QWidget>

class GridView;
class MessageTableModel;

// "接收信息": the message table with its "清空接收信息" button.
class MessageArea final : public QWidget {
    Q_OBJECT

public:
    explicit MessageArea(MessageTableModel& messages, QWidget* parent = nullptr);

    GridView* view() const { return m_view; }

private:
    GridView* m_view;
};
