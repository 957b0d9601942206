#pragma once

#include "passwords.h"
#include "storage.h"

#include <QStringList>

// Adds a monitoring operator whose scope lists the vehicles 1 to count one by one.
inline void AddVehicleListUser(const QString& url, const QString& name, const QString& password, int count)
{
    QStringList all;
    for (int id = 1; id <= count; ++id) {
        all << QString::number(id);
    }
    Storage::open(url)->execute(QStringLiteral("INSERT INTO UserInfo (User_Name, User_Pwd, IsForbidden, User_Type, "
                                               "User_WatchRangeType, User_RangerList) VALUES (?, ?, 0, 2, '1', ?)"),
                                {name, Passwords::hash(password), all.join(u',')});
}
