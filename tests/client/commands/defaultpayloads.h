#pragma once

#include <QList>
#include <QString>

// What the client sends for every command of its menus when the user changes no more than he
// must: a fixed command's "code,0", a form's payload as it opens with the first item of each
// list that opens without a choice. Forms that refuse to send so, and those that send nothing
// themselves, are left out.
struct DefaultPayload {
    int code;
    QString payload;
};
QList<DefaultPayload> DefaultPayloadsOfEveryCommand();
