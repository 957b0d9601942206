#pragma once

#include <QString>
#include <QStringList>

// The classic comma-text rule shared by the link's line bodies and payloads and by the
// comma lists of the configuration file:
// - characters 1..32 before a field are skipped;
// - a field starting with a double quote runs to the closing quote, "" standing for one quote;
// - otherwise a field runs up to the next comma or character 1..32;
// - after a field, characters 1..32 are skipped and one comma is consumed with the blanks
//   after it; a comma that ends the text adds a final empty field;
// - a NUL character ends the text; characters above 127 never end a field.
QStringList SplitCommaText(QStringView text);
