/*
 * Two plain value structs with default member values and no behaviour of their own. TGpsInfo is
 * embedded by value in TCarInfo as its position, so copying a vehicle record copies its live state
 * along with its table columns.
 */
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// Latest position of one vehicle, rewritten by every position report; the report interval
// and the previous GPS time carry over from one report to the next.
struct TGpsInfo {
    QDateTime lastReceiveTime;
    QDateTime gpsTime;
    double longitude = 0;
    double latitude = 0;
    float speed = 0;
    float direction = 0;
    bool valid = false;
    QString detailText;
    QString statusText;
    QStringList scratchList;
    double reportInterval = 0;
    QDateTime updateTime;
    QDateTime previousGpsTime;
};

// No enumerator has the value 0, so TCarInfo sets NotMonitored explicitly as its starting state.
enum class MonitoringState : quint8 { Monitored = 1, NotMonitored = 2 };

// One vehicle the signed-in user may see: every column of the vehicle table plus its live state.
struct TCarInfo {
    // Registries::AddVehicle keys the vehicle registry by the decimal text of this id, so two
    // vehicles with the same id share one key.
    int vehicleId = 0;
    QString plate;
    QString vehicleName;
    QString vehicleType;
    QString vehicleColour;
    QString vehicleUse;
    QString contractNumber;
    QString ownerName;
    QString ownerPhone;
    QString queryPassword;
    QString ownerAddress;
    QString driver;
    QString drivingLicenceNumber;
    QString engineNumber;
    QString chassisNumber;
    QString terminalNumberCopy;
    QString installationNote;
    QString simNumber;
    int terminalModelCode = 0;
    // Held by value, so each vehicle has exactly one live position.
    TGpsInfo position;
    MonitoringState monitoringState = MonitoringState::NotMonitored;
    QString customerId;
    QString customGroupId;
    QString terminalNumber;
    QString identityCardNumber;
    QString phone1;
    QString phone2;
    QString phone3;
    QDateTime installationTime;
    QDateTime serviceEnd;
    QString inputH1High;
    QString inputH1Low;
    QString inputH2High;
    QString inputH2Low;
    QString inputL1High;
    QString inputL1Low;
    QString inputL2High;
    QString inputL2Low;
    int reportIntervalTcp = 0;
    int reportIntervalUdp = 0;
    int reportIntervalSms = 0;
    float fuelTank = 0;
    QString alarmText;
    QString contact1;
    QString contact2;
    QString contact3;
    QString installer;
    QString installationTimeText;
    QString installationPlace;
    QString businessClerk;
    QString dataEntryClerk;
    QString tester;
    QString serviceFee;
    QString paymentMethod;
    QString testDate;
    QString testPlace;
    QString vehicleBrand;
    QString discountInformation;
    QString purchaseDate;
    QString terminalTypeName;
    QString contactAddress;
    QString ownerMessage;
    QString simType;
    QString unitTypeName;
    QString communicationLink;
    QString smsCentre1;
    QString smsCentre2;
    QString serviceStartText;
    QString serviceEndText;
    QString inspectionTimeText;
    QString maintenanceTimeText;
    // Mileages are kept as text and start as "0" rather than empty.
    QString maintenanceMileage = QStringLiteral("0");
    QString currentMileage = QStringLiteral("0");
    int serviceExpiryFlag = 0;
    int inspectionDueFlag = 0;
    int maintenanceDueFlag = 0;
    int maintenanceMileageFlag = 0;
    // Every vehicle starts in this fixed group text until a loaded value replaces it.
    QString groupName = QStringLiteral("未分组");
    QString groupLevel1;
    QString groupLevel2;
    QString groupLevel3;
    QString enterprisePlatformCode;
    QString terminalModel;
    QString manufacturerCode;
    QString plateColour;
    QString plateType;
    QString standardVehicleType;
    QString standardVehicleUse;
    QString companyCode;
    QString companyName;
    QString qualificationCertificate;
};
