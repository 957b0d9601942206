#pragma once

#include "custompoints.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

// "标注信息管理": a custom point's icon, name, address and memo; "保存" keeps the dialog open
// when the point could not be stored.
class PointEditor final : public QDialog {
    Q_OBJECT

public:
    // iconOf: the picture of icon 1 to 24.
    PointEditor(PointForm& form, CustomPoints& points, const std::function<QIcon(int)>& iconOf, QWidget* parent = nullptr);

    // Shows the editor for the form; whether the point was saved.
    static bool Edit(PointForm& form, CustomPoints& points, const std::function<QIcon(int)>& iconOf, QWidget* parent);

private:
    void takeFields();
    void save();
    void fetchAddress();

    PointForm& m_form;
    CustomPoints& m_points;
    QComboBox* m_icon;
    QLineEdit* m_name;
    QLineEdit* m_address;
    QPlainTextEdit* m_memo;
};
