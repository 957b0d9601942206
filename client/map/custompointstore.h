#pragma once

#include <QList>
#include <QString>

#include <optional>

// A row of the custompoint table.
struct CustomPoint {
    // The point's row number in the point grid when it was saved.
    int xuhao = 0;
    QString mingcheng;
    // The map type whose coordinate system the point is in: "百度地图" or "谷歌地图".
    QString ditutype;
    double t_long = 0;
    double t_lat = 0;
    int imageid = 1;
    QString memot;
    QString GUIDt;
    QString addresst;
};

// The user's own map points: "data/UsrCustomPoint_680.db" (SQLite) in the program directory,
// created with its custompoint table where missing, open for the whole run under one connection.
class CustomPointStore {
public:
    static inline const QString ConnectionName = QStringLiteral("UsrCustomPoint");

    explicit CustomPointStore(QString programDirectory);
    ~CustomPointStore();
    CustomPointStore(const CustomPointStore&) = delete;
    CustomPointStore& operator=(const CustomPointStore&) = delete;

    QString path() const;
    // False when the file cannot be created or opened.
    bool Open();

    // Ordered by name, equal names in the order they were stored; nullopt when reading fails.
    std::optional<QList<CustomPoint>> LoadAll() const;
    // Each false when the statement fails or finds no row.
    bool Insert(const CustomPoint& point) const;
    bool Update(const CustomPoint& point) const;
    bool Delete(const QString& guid) const;

private:
    QString m_programDirectory;
};
