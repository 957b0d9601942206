#pragma once

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTextEdit;
class QToolButton;
class VehicleRequests;

// The panel under the vehicle detail: the SMS editor and the buttons "位置", "隐私", "留言" and
// "发送" for the vehicle shown above it. It folds away under its title.
class SmsPanel final : public QWidget {
    Q_OBJECT

public:
    explicit SmsPanel(VehicleRequests& requests, QWidget* parent = nullptr);

    // At every start: no phone numbers, the configured SMS centres (a comma list) with the first
    // chosen, no text and the default signature.
    void reset(const QString& smsCentres);
    // The alarm contact's text.
    void setText(const QString& text);
    // Only managers may send SMS.
    void setSendEnabled(bool enabled);

private:
    QToolButton* m_fold;
    QWidget* m_body;
    QComboBox* m_phone;
    QComboBox* m_centre;
    QTextEdit* m_text;
    QLineEdit* m_signature;
    QPushButton* m_send;
};
