/*
 * Fuzzes the statement pattern matcher and the statement catalogue against an in-memory SQLite
 * database seeded with one mobile and one consumer. Each input is first matched against four fixed
 * shapes, and any match must rebuild exactly into the input. Then the first byte chooses a
 * provider, open or execute mode, and whether the signed-in admin session is passed, and the
 * catalogue runs the rest as statement text. A run must yield a statement id or be refused with a
 * 4xx StatementError. Each run sits in a transaction that is rolled back, so the shared static
 * Fleet keeps its seeded rows for every input.
 */
#include "clock.h"
#include "sessionstore.h"
#include "statementcatalogue.h"
#include "statementpattern.h"
#include "storage.h"

#include <cstdint>
#include <cstdlib>

namespace {

// The first input byte modulo these ten entries picks one; for example 0x23 (35) picks index 5,
// "DSP_Other1", in Open mode since bit 0x10 is clear, with the session passed since bit 0x20 is
// set.
const QStringList Providers = {u"DSP_logon"_qs, u"DSP_carinfo"_qs, u"DSP_ConsumerInfo"_qs, u"DSP_cmdtype"_qs,
                               u"DSP_cmdtype1"_qs, u"DSP_Other1"_qs, u"DSP_Updateinfo"_qs, u"DSP_ModifyPwd"_qs,
                               u"DSP_update_carinfo"_qs, u"DSP_none"_qs};

// A text the pattern accepts is the pattern with its values put back: nothing around or between
// them is left unchecked.
void checkRoundTrip(const StatementPattern& pattern, const QString& shape, const QString& text)
{
    const std::optional<QStringList> values = pattern.match(text);
    if (!values) {
        return;
    }
    QString rebuilt;
    qsizetype next = 0;
    for (qsizetype at = 0; at < shape.size();) {
        // A {q} is rebuilt as a quoted literal with inner quotes doubled, so a matched value a'b
        // must have come from 'a''b' in the text.
        if (shape.mid(at, 3) == u"{q}") {
            rebuilt += u'\'' + QString(values->value(next++)).replace(u'\'', u"''"_qs) + u'\'';
            at += 3;
        } else if (shape.mid(at, 3) == u"{n}") {
            rebuilt += values->value(next++);
            at += 3;
        } else {
            rebuilt += shape[at++];
        }
    }
    // Both the number of values consumed and the rebuilt text must agree exactly with the match,
    // otherwise the run aborts.
    if (next != values->size() || rebuilt != text) {
        std::abort();
    }
}

struct Fleet {
    SystemClock clock;
    // Members are built in declaration order, so the storage exists before the session store and
    // catalogue that take references to it.
    std::unique_ptr<Storage> storage = Storage::open(u"sqlite::memory:"_qs);
    SessionStore sessions{*storage, clock};
    StatementCatalogue catalogue{*storage, sessions};
    ClientSession session;

    Fleet()
    {
        storage->createSchema();
        storage->execute(u"INSERT INTO Mobile_Info (ID, Mobile_ID, Mobile_Consumer_ID) VALUES (1, '13800000001', '28')"_qs);
        storage->execute(u"INSERT INTO Consumer_Info (Consumer_ID, Consumer_Name) VALUES ('28', 'c')"_qs);
        session.userName = u"admin"_qs;
        session.scope = UserScope(u"0"_qs, u"28"_qs);
    }
};

} // namespace

// The first byte picks the provider, the mode and whether a session is signed in; the rest is
// the statement text. Every text is refused or run; the database stays as it was.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    // Static, so the database and its schema are created once for the whole fuzzing process.
    static Fleet fleet;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    static const QList<std::pair<QString, StatementPattern>> shapes = [] {
        QList<std::pair<QString, StatementPattern>> all;
        for (const QString& shape : {u"SELECT * FROM Mobile_Info WHERE ID={n}"_qs,
                                     u"select * from T_system_config where sys_type={q} and sys_name={q}"_qs,
                                     u"insert into ONLINECARID_#{n}#(carid) values({n})"_qs, u"{q}{q}{n}"_qs}) {
            all.append({shape, StatementPattern(shape)});
        }
        return all;
    }();
    for (const auto& [shape, pattern] : shapes) {
        checkRoundTrip(pattern, shape, text);
    }

    const StatementMode mode = data[0] & 0x10 ? StatementMode::Execute : StatementMode::Open;
    // A copy, so whatever the catalogue does to the session leaves the seeded one unchanged for
    // the next input.
    ClientSession session = fleet.session;
    fleet.storage->transaction();
    try {
        const StatementResult result =
            fleet.catalogue.run(Providers[data[0] % Providers.size()], mode, text, data[0] & 0x20 ? &session : nullptr);
        if (result.statementId.isEmpty()) {
            std::abort();
        }
    } catch (const StatementError& refused) {
        // Only client-side refusals are acceptable; a status outside 400 to 499 aborts the run.
        if (refused.status() < 400 || refused.status() > 499) {
            std::abort();
        }
    }
    fleet.storage->rollback();
    return 0;
}
