#pragma once

#include "linkrecords.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <functional>

// Unit information of a terminal: one integer and 36 texts.
struct TMobleUnitInfo {
    int value = 0;
    std::array<QString, 36> texts;
};

// The events of the link, each optional: an event that is not assigned is not raised.
// All run on the thread that feeds the decoder (the main thread).
struct LinkEvents {
    std::function<void(const QString& target, TGpsData& gpsData)> OnRecvGps;
    std::function<void(bool logResult, int purview, int total, const QString& resultStr, int purview2)> OnRecvLogResult;
    std::function<void(const QString& target, int operateType, const QString& operateContent,
                       const QString& operateScribe)>
        OnRecvOperation;
    std::function<void(const QString& target, TAlarmData& alarmData)> OnRecvAlarmOperation;
    std::function<void(const QString& recvData)> OnRecvOtherData;
    std::function<void(const QString& target, int sendResp, const QString& logStr)> OnRecvGpsSendResult;
    std::function<void(int sequence, TGpsClientInfo& otherClientInfo)> OnRecvOtherClientInfo;
    std::function<void(int sequence, const QString& clientId)> OnRecvOtherClientDisconnect;
    std::function<void(int sequence, const QString& fromClientId, const QString& targetId, const QString& msgType,
                       const QString& msgStr, const QString& msgDescribe)>
        OnRecvOtherOperation;
    std::function<void(TMobleUnitInfo mobleUnitInfo)> OnRecvMobleInfo;
    std::function<void(const QString& target, const QString& monitorId, qint64 imageId, qint64 imageLen,
                       qint64 imageSeq, const QByteArray& imageData, const QString& imgStatu)>
        OnRecvImageInfo;
    std::function<void(const QString& target, const QByteArray& imageData)> OnRecvImageInfoNew;
    std::function<void(int childCmdType, const QString& data)> OnRecvCtiServerResult;
};
