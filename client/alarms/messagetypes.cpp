/*
 * Maps a message type code to its display name through a table built once, on the first call; any
 * code missing from the table gets the fallback name.
 */
#include "messagetypes.h"

#include <QHash>

QString MessageTypeName(int code)
{
    static const QHash<int, QString> Names = {
        {0, QStringLiteral("普通信息")},       {1, QStringLiteral("紧急报警")},       {2, QStringLiteral("控制回复")},
        {3, QStringLiteral("文字信息")},       {4, QStringLiteral("交互请求")},       {101, QStringLiteral("屏蔽报警信息")},
        {102, QStringLiteral("报警处理信息")}, {201, QStringLiteral("普通状态报警")}, {202, QStringLiteral("严重状态报警")},
        {203, QStringLiteral("未定义状态报警")},
    };
    return Names.value(code, QStringLiteral("其他信息"));
}
