/*
 * Builds the window of a roll call over an imported table: a table view over the roll call's sheet
 * model, a context menu to import, export and clear, the pause spin box, the current-row field,
 * start and stop buttons and a progress bar. The window owns the roll call by reparenting it. User
 * actions go straight to the roll call's slots. Its changed signal repaints the row, progress and
 * start button through showState, and its rowCalled signal moves the selection. Its finished
 * signal closes the window, which deletes itself on close.
 */
#include "importrollcallwindow.h"

#include "importrollcall.h"
#include "rollcallcontrols.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Upper bound in pixels on any column's width, so resizing to contents cannot stretch one long
// column beyond it.
constexpr int WidestColumn = 500;

} // namespace

Tcar_jgdianming_import_frm::Tcar_jgdianming_import_frm(ImportRollCall* rollCall, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
    , m_rollCall(rollCall)
    , m_grid(new QTableView)
    , m_row(new QLineEdit)
    , m_progress(new QProgressBar)
    , m_start(new QPushButton)
{
    // Reparenting ties the roll call's lifetime to this window, which is deleted when closed.
    m_rollCall->setParent(this);
    setObjectName(QStringLiteral("car_jgdianming_import_frm"));
    setWindowTitle(QStringLiteral("从文件导入列表"));
    setAttribute(Qt::WA_DeleteOnClose);

    m_grid->setObjectName(QStringLiteral("mainstr"));
    m_grid->setModel(&m_rollCall->sheet());
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // The sheet is only changed through the menu actions, never edited in place.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setMaximumSectionSize(WidestColumn);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* menu = new QMenu(this);
    menu->addAction(QStringLiteral("导入"), m_rollCall, &ImportRollCall::N1Click);
    menu->addAction(QStringLiteral("导出"), m_rollCall, &ImportRollCall::N2Click);
    menu->addAction(QStringLiteral("清空"), m_rollCall, &ImportRollCall::N3Click);
    // The request position is in viewport coordinates, so it is mapped from the viewport to pop
    // the menu at the cursor.
    connect(m_grid, &QWidget::customContextMenuRequested, menu, [this, menu](const QPoint& at) {
        menu->popup(m_grid->viewport()->mapToGlobal(at));
    });
    connect(m_grid, &QTableView::doubleClicked, m_rollCall, [this](const QModelIndex& index) {
        // The roll call counts data rows from 1 while the model counts from 0: a double click on
        // model row 4 passes 5.
        m_rollCall->mainstrDblClickCell(index.row() + 1);
    });
    // A newly loaded or cleared sheet resizes every column to its contents, up to WidestColumn.
    connect(&m_rollCall->sheet(), &QAbstractItemModel::modelReset, m_grid, &QTableView::resizeColumnsToContents);
    // The marks are longer than what the columns held when imported.
    connect(&m_rollCall->sheet(), &QAbstractItemModel::dataChanged, m_grid,
            [this](const QModelIndex& topLeft) { m_grid->resizeColumnToContents(topLeft.column()); });
    // The reverse mapping: a called data row 5 selects model row 4.
    connect(m_rollCall, &ImportRollCall::rowCalled, m_grid, [this](int dataRow) { m_grid->selectRow(dataRow - 1); });

    m_row->setObjectName(QStringLiteral("currentrow"));
    m_row->setReadOnly(true);
    m_row->setMaximumWidth(80);
    m_start->setObjectName(QStringLiteral("pausebt"));
    auto* stop = new QPushButton(QStringLiteral("停止"));
    stop->setObjectName(QStringLiteral("stopbt"));
    // One button serves as start and pause; its caption and icon come from ShowStartButton.
    connect(m_start, &QPushButton::clicked, m_rollCall, &RollCallPacing::pausebtClick);
    connect(stop, &QPushButton::clicked, m_rollCall, &RollCallPacing::stopbtClick);
    connect(m_rollCall, &RollCallPacing::changed, this, &Tcar_jgdianming_import_frm::showState);
    connect(m_rollCall, &RollCallPacing::finished, this, &QWidget::close);

    auto* group = new QGroupBox(QStringLiteral("提示：导入表格里必须包含车辆牌照识别字段--[车牌号,车辆牌号,车辆牌照]"));
    auto* inside = new QVBoxLayout(group);
    inside->addWidget(m_grid);
    auto* controls = new QHBoxLayout;
    controls->addWidget(new QLabel(QStringLiteral("时间间隔:")));
    controls->addWidget(PauseSpinBox(*m_rollCall));
    controls->addSpacing(12);
    controls->addWidget(new QLabel(QStringLiteral("当前行:")));
    controls->addWidget(m_row);
    controls->addWidget(new QLabel(QStringLiteral("行")));
    controls->addStretch();
    controls->addWidget(m_start);
    controls->addWidget(stop);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group, 1);
    layout->addLayout(controls);
    layout->addWidget(m_progress);
    resize(720, 480);
    // Called once here so the fields show the roll call's state before its first changed signal.
    showState();
}

void Tcar_jgdianming_import_frm::showState()
{
    m_row->setText(QString::number(m_rollCall->shownRow()));
    m_progress->setValue(m_rollCall->progress());
    ShowStartButton(*m_start, *m_rollCall);
}
