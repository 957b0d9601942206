/*
 * Shows the updater's errors and yes/no questions as Qt message boxes over m_parent; when
 * unattended, it prints errors to standard error and answers every question yes without showing
 * anything.
 */
#include "qtupdaterprompts.h"

#include <QMessageBox>

#include <cstdio>

void QtUpdaterPrompts::error(const QString& text, const QString& caption)
{
    if (m_unattended) {
        std::fprintf(stderr, "%s: %s\n", qUtf8Printable(caption), qUtf8Printable(text));
        return;
    }
    QMessageBox::critical(m_parent, caption, text);
}

bool QtUpdaterPrompts::ask(const QString& text, const QString& caption)
{
    if (m_unattended) {
        return true;
    }
    return QMessageBox::question(m_parent, caption, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}
