#pragma once

#include <QWidget>

class MessageTableModel;
class QTableView;

// "接收信息": the message table with its "清空接收信息" button.
class MessageArea final : public QWidget {
    Q_OBJECT

public:
    explicit MessageArea(MessageTableModel& messages, QWidget* parent = nullptr);

    QTableView* view() const { return m_view; }

private:
    QTableView* m_view;
};
