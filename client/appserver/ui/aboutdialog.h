#pragma once

#include <QDialog>

// "关于系统": the picture, the maker, the version the sign-in read and the maker's address.
class AboutDialog final : public QDialog {
    Q_OBJECT

public:
    AboutDialog(const QString& versionText, QWidget* parent = nullptr);

    static QString VersionLine(const QString& versionText);
};
