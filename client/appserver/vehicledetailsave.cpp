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

void VehicleDetailSave::tell(const QString& text)
{
    m_prompter.messageBox(text, u"提示"_qs, PromptIcon::Information, PromptButtons::Ok);
}

bool VehicleDetailSave::Save()
{
    if (!saveAllowed()
        || m_prompter.messageBox(u"是否将资料的修改保存？"_qs, u"提示"_qs, PromptIcon::Question, PromptButtons::YesNo)
            != PromptAnswer::Yes) {
        return false;
    }
    const QString number = m_detail.vehicleNumber();
    if (number.isEmpty()) {
        tell(u"抱歉，资料不完整或为空！"_qs);
        return false;
    }
    if (!m_detail.CollectVehicleDetail()) {
        tell(u"抱歉，资料不完整！"_qs);
        return false;
    }
    const int vehicleId = m_detail.editedCar().vehicleId;
    try {
        VehicleStatements::Send(m_link, VehicleStatements::VehicleUpdate(m_detail.editedCar(), vehicleId));
    } catch (const std::exception& error) {
        WriteLog(u"车辆资料保存："_qs + QString::fromLocal8Bit(error.what()));
        tell(u"抱歉，数据传输超时，资料修改失败！"_qs);
        return false;
    }
    const qsizetype position = m_vehicles.IndexOfCarById(vehicleId);
    if (position < 0 || !m_detail.ApplyVehicleDetail(*m_vehicles.at(position))) {
        tell(u"抱歉，保存数据出错! "_qs);
        return false;
    }
    tell(u"车辆资料保存成功! "_qs);
    if (m_refreshRow) {
        m_refreshRow(number, position);
    }
    return true;
}
