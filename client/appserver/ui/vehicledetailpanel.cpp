/*
 * Builds the vehicle detail tab from a VehicleDetail holding the row texts, a VehicleDetailModel
 * showing them in a tree view, and a VehicleDetailSave that writes them back when the save button
 * is clicked. The member initialiser order matters: m_detail is declared first, because the saver
 * and the model both take it by reference. The save button's enabled state is set through
 * setUserType, both at construction and afterwards.
 */
#include "vehicledetailpanel.h"

#include "registries.h"
#include "vehicledetaildelegate.h"
#include "vehicledetailmodel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

VehicleDetailPanel::VehicleDetailPanel(Registries& registries, Prompter& prompter, LinkSender& link, int userType,
                                       VehicleDetailSave::RefreshRow refreshRow, QWidget* parent)
    : QWidget(parent)
    , m_detail(registries.customers)
    , m_saver(m_detail, registries.vehicles, prompter, link, userType, std::move(refreshRow))
    , m_model(new VehicleDetailModel(m_detail, this))
    , m_view(new QTreeView(this))
    , m_save(new QPushButton(u"保存"_qs, this))
{
    setWindowTitle(u"车辆信息"_qs);
    m_view->setObjectName(u"vehicle_detail_grid"_qs);
    m_view->setModel(m_model);
    m_view->setItemDelegate(new VehicleDetailDelegate(m_view));
    m_view->setUniformRowHeights(false);
    m_view->setAlternatingRowColors(true);
    // CurrentChanged opens an editor as soon as a cell becomes current, so moving through the grid
    // with the keyboard starts editing right away.
    m_view->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked
                            | QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    m_view->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_view->header()->hide();
    // Captions are never cut off; the texts take the rest of the width.
    m_view->header()->setSectionResizeMode(VehicleDetailModel::CaptionColumn, QHeaderView::ResizeToContents);
    m_view->header()->setStretchLastSection(true);
    // Each top-level row of the root spans every column, so its text runs across the grid, and the
    // rows below it keep separate caption and text columns.
    for (int category = 0; category < m_model->rowCount(); ++category) {
        m_view->setFirstColumnSpanned(category, {}, true);
    }
    m_view->expandAll();

    m_save->setObjectName(u"vehicle_detail_save"_qs);
    connect(m_save, &QPushButton::clicked, this, [this] {
        // An editor still open holds text the panel has not taken yet.
        m_view->setCurrentIndex({});
        m_saver.Save();
    });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_save);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_view);
    layout->addLayout(buttons);
    // This runs last because it needs both the saver and m_save to exist, and it gives the button
    // its first enabled state.
    setUserType(userType);
}

void VehicleDetailPanel::setUserType(int userType)
{
    m_saver.setUserType(userType);
    // The saver alone decides whether saving is allowed for this user type. The button just
    // mirrors that answer.
    m_save->setEnabled(m_saver.saveAllowed());
}
