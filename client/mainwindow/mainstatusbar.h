#pragma once

#include <QStatusBar>

class QLabel;
class QProgressBar;

// The main window's status bar: the link's last read time and pending chunks, the signed-in
// user, the version, and the start-up progress.
class MainStatusBar final : public QStatusBar {
    Q_OBJECT

public:
    explicit MainStatusBar(QWidget* parent = nullptr);

    void setLinkStatus(const QString& lastRead, const QString& pending);
    // A refused log-on stays in sight until the server accepts one.
    void setLogOnAnswer(bool accepted, const QString& reason);
    void setUser(const QString& caption, const QString& hint);
    // "ALV:" and the alarms of the last rate tick.
    void setAlarmRate(const QString& text);
    // "MB:"/"CMB:" or "AB:"/"CAB:" with the lines waiting (-1: no queue yet), the time as hint.
    enum LineKind { MapLines, AddressLines };
    void setLineCounts(LineKind kind, qsizetype lines, qsizetype activeLines, const QString& time);
    // The version shows as the hint of the link-time pane.
    void setVersion(const QString& versionText);
    QString versionText() const;
    void showProgress(bool visible);
    void setProgress(int percent);

    QString lastRead() const;

signals:
    // A double click on "AB:" asks for the address page anew.
    void addressPaneDoubleClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* m_lastRead;
    QLabel* m_pending;
    QLabel* m_user;
    QLabel* m_logOn;
    QLabel* m_alarmRate;
    struct LinePanes {
        QLabel* lines;
        QLabel* activeLines;
    };
    LinePanes m_linePanes[2];
    QProgressBar* m_progress;
};
