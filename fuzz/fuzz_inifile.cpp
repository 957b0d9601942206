#include "inifile.h"

#include <cstdint>
#include <cstdlib>

// Any bytes parse; a value written into the document reads back after a save and reload.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    IniDocument document = IniDocument::fromBytes(bytes);
    document.readString(u"SYS_MYCUSTOM", u"ditu_combo", {});
    document.readInteger(u"SYS_Network", u"DBServerPort", 219);

    const QString value = QStringLiteral("粤A 12345");
    document.setValue(u"SYS_LoginInfo", u"PreUser", value);
    const IniDocument reloaded = IniDocument::fromBytes(document.toBytes());
    if (reloaded.readString(u"sys_logininfo", u"preuser", {}) != value) {
        std::abort();
    }
    return 0;
}
