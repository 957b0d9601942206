#pragma once

#include <QString>

// The name of a message type code; "其他信息" for codes not listed.
QString MessageTypeName(int code);
