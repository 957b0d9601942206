#pragma once

#include <QWidget>

class IntervalRollCall;
class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;

// "间隔点名": the window of one paced roll call; it stays on top of the main window and closes
// when the calls end.
class Tcar_jgdianming_frm final : public QWidget {
    Q_OBJECT

public:
    // Takes the roll call over.
    Tcar_jgdianming_frm(IntervalRollCall* rollCall, QWidget* parent = nullptr);

    IntervalRollCall& rollCall() const { return *m_rollCall; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showState();

    IntervalRollCall* m_rollCall;
    QLabel* m_status;
    QProgressBar* m_progress;
    QCheckBox* m_loop;
    QPushButton* m_start;
};
