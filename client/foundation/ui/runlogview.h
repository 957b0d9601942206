#pragma once

#include <QPlainTextEdit>

class RunLog;

// The read-only text control that shows the run log.
class RunLogView final : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit RunLogView(const RunLog& log, QWidget* parent = nullptr);
};
