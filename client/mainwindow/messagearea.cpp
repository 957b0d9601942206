/*
 * Places the message grid under a bar with a clear button, without outer margins. The button
 * empties the shared message model directly.
 */
#include "messagearea.h"

#include "gridview.h"
#include "messagetablemodel.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

MessageArea::MessageArea(MessageTableModel& messages, QWidget* parent)
    : QWidget(parent)
    , m_view(new GridView(messages))
{
    auto* clear = new QPushButton(QStringLiteral("清空接收信息"));
    connect(clear, &QPushButton::clicked, &messages, &MessageTableModel::clear);
    auto* bar = new QHBoxLayout;
    bar->addWidget(clear);
    bar->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(bar);
    // The view was created without a parent; adding it to the layout makes this widget its owner.
    layout->addWidget(m_view);
}
