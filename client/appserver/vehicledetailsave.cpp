/*
 * Saves the vehicle shown in the detail panel in a fixed order. The user must be allowed to save
 * and must answer Yes. The panel is then collected into its editing buffers and the update
 * statement is sent over the link. Only after that is the panel applied to the registry vehicle
 * and its list row refreshed. Each failing step tells the user through the prompter and ends the
 * save with false, so the registry changes only after the statement was sent.
 */
#include "vehicledetailsave.h"

#include "prompter.h"
#include "runlog.h"
#include "vehicledetail.h"
#include "vehicleregistry.h"
#include "vehiclestatements.h"

#include <exception>

VehicleDetailSave::VehicleDetailSave(VehicleDetail& detail, VehicleRegistry& vehicles, Prompter& prompter, LinkSender& link,
                                     int userType, RefreshRow refreshRow)
    : m_detail(detail)
    , m_vehicles(vehicles)
    , m_prompter(prompter)
    , m_link(link)
    , m_userType(userType)
    , m_refreshRow(std::move(refreshRow))
{
}

namespace {

void Tell(Prompter& prompter, const QString& text)
{
    prompter.messageBox(text, u"提示"_qs, PromptIcon::Information, PromptButtons::Ok);
}

} // namespace

bool CollectShownVehicle(VehicleDetail& detail, Prompter& prompter)
{
    if (detail.vehicleNumber().isEmpty()) {
        Tell(prompter, u"抱歉，资料不完整或为空！"_qs);
        return false;
    }
    if (!detail.CollectVehicleDetail()) {
        Tell(prompter, u"抱歉，资料不完整！"_qs);
        return false;
    }
    return true;
}

bool ApplyShownVehicle(VehicleDetail& detail, VehicleRegistry& vehicles, Prompter& prompter,
                       const std::function<void(const QString& vehicleNumber, qsizetype position)>& refreshRow, int vehicleId)
{
    const qsizetype position = vehicles.IndexOfCarById(vehicleId);
    // IndexOfCarById gives a negative position when the registry no longer holds the id, and the
    // || stops before at() is reached in that case.
    if (position < 0 || !detail.ApplyVehicleDetail(*vehicles.at(position))) {
        Tell(prompter, u"抱歉，保存数据出错! "_qs);
        return false;
    }
    Tell(prompter, u"车辆资料保存成功! "_qs);
    if (refreshRow) {
        refreshRow(detail.vehicleNumber(), position);
    }
    return true;
}

bool VehicleDetailSave::Save()
{
    if (!saveAllowed()
        || m_prompter.messageBox(u"是否将资料的修改保存？"_qs, u"提示"_qs, PromptIcon::Question, PromptButtons::YesNo)
            != PromptAnswer::Yes) {
        return false;
    }
    if (!CollectShownVehicle(m_detail, m_prompter)) {
        return false;
    }
    const int vehicleId = m_detail.editedCar().vehicleId;
    // A statement that never left is no save: the registry keeps what the server has.
    bool sent = false;
    try {
        sent = VehicleStatements::Send(m_link, VehicleStatements::VehicleUpdate(m_detail.editedCar(), vehicleId));
    } catch (const std::exception& error) {
        // A thrown error is only logged and leaves sent false, so it ends the save with the same
        // timeout message as a failed send.
        WriteLog(u"车辆资料保存："_qs + QString::fromLocal8Bit(error.what()));
    }
    if (!sent) {
        Tell(m_prompter, u"抱歉，数据传输超时，资料修改失败！"_qs);
        return false;
    }
    return ApplyShownVehicle(m_detail, m_vehicles, m_prompter, m_refreshRow, vehicleId);
}
