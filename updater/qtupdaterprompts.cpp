#include "qtupdaterprompts.h"

#include <QMessageBox>

void QtUpdaterPrompts::error(const QString& text, const QString& caption)
{
    QMessageBox::critical(m_parent, caption, text);
}

bool QtUpdaterPrompts::ask(const QString& text, const QString& caption)
{
    return QMessageBox::question(m_parent, caption, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}
