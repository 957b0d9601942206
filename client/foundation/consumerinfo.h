/*
 * A plain value record of one customer, with empty and zero defaults; CustomerRegistry in
 * registries.h owns these in load order under text keys.
 */
#pragma once

#include <QString>

// One customer, filled from the customer table.
struct TConsumerInfo {
    QString customerNumber;
    int groupNumber = 0;
    QString contractNumber;
    QString contactName;
    QString contactPhone1;
    QString contactPhone2;
    QString contactPhone3;
    QString mailingAddress;
    QString companyFullName;
    QString companyAddress;
    QString email;
    QString qq;
    QString msn;
    QString emergencyContact1;
    QString emergencyPhone1;
    QString emergencyContact2;
    QString emergencyPhone2;
    QString terminalType;
    int userType = 0;
};
