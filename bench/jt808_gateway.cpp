/*
 * main seeds a database with one vehicle per terminal, starts the server with both listeners on
 * ephemeral ports, reads the gateway's port from its output and caps the terminal count by the
 * open-file limits of both processes. GatewayBench then runs in a fixed order: logOnSeats, a short
 * idle, connectAll, a measured idle, report and drain, and main reads its accessors only after
 * these. Every socket sits in one epoll set whose tag is either a terminal's index or SeatTag plus
 * a seat's index; pump dispatches each event to readTerminal or readSeat, whose framing callbacks
 * call received or line. Sending and checking share offsetOf, so a position line is matched by
 * recomputing the time its report carried. The exit status is zero only when every goal in the
 * final line is met.
 */
#include "jt808frame.h"
#include "jt808framing.h"
#include "jt808location.h"
#include "jt808messages.h"
#include "linkencoder.h"
#include "linkfields.h"
#include "linkframing.h"
#include "linkmessages.h"
#include "localtimezone.h"
#include "procfs.h"
#include "serverprocess.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// JT/T 808 terminals by the ten thousand on loopback against the GPS server's gateway: each
// connects, registers with its vehicle's plate, authenticates and then reports a fix every ten
// seconds, the reports spread evenly over the seconds. Four monitoring seats must get every
// report, matched by terminal and time; the server must stay under one core and keep an idle
// connection under 10 KiB. Seats and terminals are all read from one epoll loop, so no reader
// waits while another's data piles up.
namespace {

// Used when no argument is given; an argument must lie between 1 and 1000000 or main prints the
// usage and returns 2.
constexpr int DefaultTerminals = 50000;
constexpr int Seats = 4;
// Both the length of a measured round and the span over which one round's reports are spread
// evenly.
constexpr int RoundSeconds = 10;
// The server's cores are measured once per round, and main compares the median of these values
// with GoalCores.
constexpr int Rounds = 5;
// Connections started and not yet authenticated: the server's listen backlog is 4096.
constexpr int InFlight = 2000;
// Source ports come from the ephemeral range of each loopback address.
constexpr int PerSourceAddress = 12000;
// The window after connecting in which no reports are sent; the server's CPU over it gives the
// idle cores, and the resident size is sampled right after it.
constexpr int IdleSeconds = 3;
// Files the server and the benchmark need besides the terminals.
constexpr rlim_t FileReserve = 256;
// Tried as both soft and hard limit first; when raising the hard limit is refused, the existing
// hard limit is used instead.
constexpr rlim_t WantedFileLimit = 200000;
// Compared with the server's growth in resident bytes divided by the number of authenticated
// terminals.
constexpr double GoalBytesPerConnection = 10 * 1024;
// The median of the rounds' cores must be strictly below this.
constexpr double GoalCores = 1.0;
// Given to the seed as the account's password and sent by every seat in its log-on line.
const QString Password = QStringLiteral("pw");
// Terminal index i uses the phone FirstSim + i + 1; line() subtracts the same amounts to recover
// the index from a position line's target.
constexpr qint64 FirstSim = 13800000000LL;
// The epoll tags of the seats follow every terminal's index.
constexpr quint64 SeatTag = quint64(1) << 32;

// Counts the entries of the process's descriptor directory; main only prints the count, with no
// goal attached.
qint64 openFiles(qint64 pid)
{
    return qint64(QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot).size());
}

// The soft limit of open files another process runs with.
rlim_t fileLimitOf(qint64 pid)
{
    // An unreadable file yields 0, which makes main's room 0, so no terminal fits and main returns
    // 1.
    QFile limits(QStringLiteral("/proc/%1/limits").arg(pid));
    if (!limits.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : limits.readAll().split('\n')) {
        if (line.startsWith("Max open files")) {
            // The soft limit is the first space-separated token after the fixed-width name column
            // of the "Max open files" line.
            const QByteArray soft = line.mid(26).trimmed().split(' ').value(0);
            // "unlimited" maps to RLIM_INFINITY, so the minimum taken in main falls back to this
            // process's own soft limit.
            return soft == "unlimited" ? RLIM_INFINITY : rlim_t(soft.toULongLong());
        }
    }
    return 0;
}

// Soft limit up to the hard one, which only a privileged process may raise; the server started
// afterwards inherits both.
rlimit raiseFileLimit()
{
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    // The hard limit is raised only when it is finite and below WantedFileLimit; an infinite or
    // higher one is kept as it is.
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < WantedFileLimit) {
        const rlimit wanted{WantedFileLimit, WantedFileLimit};
        // Raising the hard limit fails without privilege, and limit then keeps the values read
        // above.
        if (setrlimit(RLIMIT_NOFILE, &wanted) == 0) {
            limit = wanted;
        }
    }
    // The soft limit is always set to whatever hard limit is in force.
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    // Read back so the caller sees the limits the kernel actually holds, even if one of the
    // setrlimit calls failed.
    getrlimit(RLIMIT_NOFILE, &limit);
    return limit;
}

// The seed's plate of a vehicle.
QString plateOf(qint64 id)
{
    // (id / 100000) % 10 picks the letter and id % 100000 gives five zero-padded digits: id 123456
    // becomes 粤B23456.
    static const QString letters = QStringLiteral("ABCDEFGHJK");
    return QStringLiteral("粤%1%2").arg(letters[int((id / 100000) % letters.size())]).arg(id % 100000, 5, 10, QLatin1Char('0'));
}

qint64 localSeconds(const QDateTime& time)
{
    // Counts whole local wall-clock seconds from the Julian day and ignores the zone offset, the
    // same scale lineSeconds uses, so differences between the two come out in seconds.
    return time.date().toJulianDay() * 86400 + time.time().msecsSinceStartOfDay() / 1000;
}

// Returns -1 as soon as any character is not a decimal digit; the caller has to keep from + count
// within text.
int digits(QByteArrayView text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return -1;
        }
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// "yyyy-MM-dd" and "HH:mm:ss" as localSeconds() counts them; -1 when they do not read.
qint64 lineSeconds(QByteArrayView date, QByteArrayView time)
{
    // The fixed widths guarantee that the digits() calls below stay inside both views.
    if (date.size() != 10 || time.size() != 8) {
        return -1;
    }
    // The separators at positions 4, 7 (date) and 2, 5 (time) are skipped and not checked; a bad
    // month or day leaves the QDate invalid.
    const QDate day(digits(date, 0, 4), digits(date, 5, 2), digits(date, 8, 2));
    const int hours = digits(time, 0, 2);
    const int minutes = digits(time, 3, 2);
    const int seconds = digits(time, 6, 2);
    if (!day.isValid() || hours < 0 || minutes < 0 || seconds < 0) {
        return -1;
    }
    // For 2026-12-12 08:00:05 this is the Julian day times 86400 plus 28805, matching localSeconds
    // for the same local time.
    return day.toJulianDay() * 86400 + hours * 3600 + minutes * 60 + seconds;
}

// Returns the comma-separated field at index, or an empty array when there are fewer fields: for
// "a,b,c", index 1 gives "b" and index 3 gives nothing.
QByteArray fieldOf(QByteArrayView payload, int index)
{
    qsizetype start = 0;
    for (int i = 0; i < index; ++i) {
        // Each pass finds the comma that ends field i, and the increment below moves start to the
        // first byte of the next field.
        start = payload.indexOf(',', start);
        if (start < 0) {
            return {};
        }
        ++start;
    }
    const qsizetype end = payload.indexOf(',', start);
    // The last field has no trailing comma and runs to the end of the payload.
    return payload.sliced(start, (end < 0 ? payload.size() : end) - start).toByteArray();
}

// Moves from Waiting to Connecting in start(), to Registering in connected(), to Authenticating on
// a successful registration response and to Ready on a successful authentication answer; fail()
// can move it to Failed from any state.
struct Terminal {
    enum class State : quint8 { Waiting, Connecting, Registering, Authenticating, Ready, Failed };

    // -1 before start() and again after fail() closes the socket.
    int fd = -1;
    State state = State::Waiting;
    // Post-incremented for every frame this terminal sends, and wraps at 16 bits.
    quint16 serial = 0;
    // Location reports sent, and the platform's general responses to them.
    quint32 reports = 0;
    quint32 answered = 0;
    quint32 refused = 0;
    // Splits the gateway's byte stream into escaped frames and hands each one to received() with
    // this terminal's index.
    Jt808Framing framing;
    // Bytes the socket did not take; while this is non-empty, new frames are appended behind it so
    // frames leave in order.
    QByteArray unsent;
};

// One monitoring connection whose position lines are checked against what every terminal sent.
struct Seat {
    int fd = -1;
    bool loggedOn = false;
    bool refused = false;
    // Set after recv returns 0 or a hard error; the seat then leaves the epoll set, but its
    // descriptor stays open until the destructor.
    bool closed = false;
    LinkFraming framing;
    qint64 lines = 0;
    qint64 matched = 0;
    // Reports jumped over because a later report of the same terminal matched first.
    qint64 skipped = 0;
    // Position lines that are not a report's terminal and time, or that name no known terminal.
    qint64 unexpected = 0;
    // Per terminal, the index of the report the seat is to get next.
    std::vector<quint32> next;
    // The value of lines at each round boundary, used by main to print per-round counts.
    std::vector<qint64> linesAtRound;
};

// Owns every socket of the benchmark, the single epoll set and the counters main prints; it is
// driven from one thread.
class GatewayBench {
public:
    // The callbacks capture this and an index rather than references, and next gets one slot per
    // terminal so line() can index it with any valid terminal.
    GatewayBench(int goalTerminals, int terminals, quint16 gatewayPort, quint16 seatPort)
        : m_goal(goalTerminals)
        , m_gatewayPort(gatewayPort)
        , m_seatPort(seatPort)
        , m_epoll(epoll_create1(EPOLL_CLOEXEC))
        , m_terminals(size_t(terminals))
        , m_seats(Seats)
    {
        for (size_t i = 0; i < m_terminals.size(); ++i) {
            m_terminals[i].framing.onFrame = [this, i](QByteArrayView escaped) { received(i, escaped); };
        }
        for (size_t s = 0; s < m_seats.size(); ++s) {
            m_seats[s].framing.onLine = [this, s](QByteArrayView body) { line(m_seats[s], body); };
            m_seats[s].next.assign(m_terminals.size(), 0);
        }
    }

    // Every descriptor still open is closed here, including the seats that readSeat took out of
    // the epoll set.
    ~GatewayBench()
    {
        for (const Terminal& terminal : m_terminals) {
            if (terminal.fd >= 0) {
                ::close(terminal.fd);
            }
        }
        for (const Seat& seat : m_seats) {
            if (seat.fd >= 0) {
                ::close(seat.fd);
            }
        }
        ::close(m_epoll);
    }

    // Copies are deleted because the framing callbacks capture this and would keep pointing at the
    // original.
    GatewayBench(const GatewayBench&) = delete;
    GatewayBench& operator=(const GatewayBench&) = delete;

    // Connects and sends each log-on line while the socket still blocks, then watches it and waits
    // up to timeoutMs; a refused log-on never sets loggedOn, so it ends in a timeout and false.
    bool logOnSeats(int timeoutMs)
    {
        for (size_t s = 0; s < m_seats.size(); ++s) {
            Seat& seat = m_seats[s];
            seat.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const sockaddr_in server = address(QHostAddress::LocalHost, m_seatPort);
            if (seat.fd < 0 || ::connect(seat.fd, reinterpret_cast<const sockaddr*>(&server), sizeof server) != 0) {
                std::fprintf(stderr, "seat %zu: cannot connect: %s\n", s + 1, std::strerror(errno));
                return false;
            }
            const QByteArray logOn = LinkEncoder::DataLine(LinkKinds::Logon.mainType, LinkKinds::Logon.subType, QStringLiteral("admin"),
                                                           Password + QStringLiteral(",bench-seat(6-8-6)"));
            if (::send(seat.fd, logOn.constData(), size_t(logOn.size()), MSG_NOSIGNAL) != logOn.size()) {
                return false;
            }
            // SeatTag + s marks the event as a seat's, since every terminal tag is below SeatTag.
            watch(seat.fd, SeatTag + s, EPOLLIN | EPOLLRDHUP, EPOLL_CTL_ADD);
            // Made non-blocking only after the blocking connect and send, so that readSeat's loop
            // ends on EAGAIN instead of stalling.
            setNonBlocking(seat.fd);
        }
        QElapsedTimer waited;
        waited.start();
        // Pumping also feeds the seats' framing, which sets loggedOn when the acceptance line
        // arrives.
        while (waited.elapsed() < timeoutMs && !std::all_of(m_seats.begin(), m_seats.end(), [](const Seat& seat) { return seat.loggedOn; })) {
            pump(10);
        }
        return std::all_of(m_seats.begin(), m_seats.end(), [](const Seat& seat) { return seat.loggedOn; });
    }

    // Registers and authenticates every terminal, InFlight at a time; the seconds it took.
    double connectAll(qint64 serverPid)
    {
        QElapsedTimer clock;
        clock.start();
        QElapsedTimer sinceProgress;
        sinceProgress.start();
        size_t started = 0;
        int settled = 0;
        qint64 lastDone = 0;
        while (started < m_terminals.size() || m_inFlight > 0) {
            // Keeps at most InFlight terminals between start() and Ready or Failed.
            while (started < m_terminals.size() && m_inFlight < InFlight) {
                start(started++);
            }
            pump(10);
            // A terminal counts as settled once it is authenticated or has failed.
            const int done = m_authenticated + failedCount();
            if (done != settled) {
                settled = done;
                // Time of the last settled terminal, so that time spent waiting after the final
                // answer is left out of the result.
                lastDone = clock.elapsed();
                sinceProgress.restart();
            }
            // Gives up after 60 s with no terminal settling, or when the server process is gone (a
            // negative CPU reading).
            if (sinceProgress.elapsed() > 60000 || processCpuSeconds(serverPid) < 0) {
                for (size_t i = 0; i < m_terminals.size(); ++i) {
                    const Terminal::State state = m_terminals[i].state;
                    // Terminals still mid-handshake are counted as failures; any never started
                    // stay Waiting and appear in no count.
                    if (state != Terminal::State::Ready && state != Terminal::State::Failed && state != Terminal::State::Waiting) {
                        fail(i, QStringLiteral("no answer when the benchmark gave up"));
                    }
                }
                break;
            }
        }
        // Milliseconds up to the last progress, in seconds.
        return double(lastDone) / 1000;
    }

    // Keeps pumping so that answers and seat lines are read while nothing new is sent.
    void idle(int ms)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            pump(50);
        }
    }

    // Reports every authenticated terminal's fixes at the goal's rate for the rounds; the
    // server's cores used in each round.
    std::vector<double> report(qint64 serverPid)
    {
        const qint64 terminals = qint64(m_terminals.size());
        // A terminal reports at most once a second, so each report of one has a time of its own.
        m_perRound = std::min<qint64>(m_goal, terminals * RoundSeconds);
        // Truncated to a whole second so that every report time, base plus whole-second offsets,
        // matches the second-resolution times on seat lines.
        m_baseMs = QDateTime::currentMSecsSinceEpoch() / 1000 * 1000;
        // The same base on localSeconds' scale, which line() subtracts from a line's date and
        // time.
        m_baseSeconds = localSeconds(QDateTime::fromMSecsSinceEpoch(m_baseMs));
        const qint64 total = m_perRound * Rounds;
        std::vector<double> cores;
        QElapsedTimer clock;
        clock.start();
        double cpuBefore = processCpuSeconds(serverPid);
        qint64 wallBefore = 0;
        qint64 next = 0;
        for (int round = 0; round < Rounds;) {
            const qint64 elapsed = clock.nsecsElapsed();
            // Reports due so far grow linearly with time: with 50000 a round, 2.5 s in gives 12500
            // + 1 = 12501, and the total caps the last round.
            const qint64 due = std::min(total, elapsed * m_perRound / (qint64(RoundSeconds) * 1000000000) + 1);
            // send() skips terminals that are not Ready, but k still advances, so such a
            // terminal's slots go unused.
            for (; next < due; ++next) {
                send(next);
            }
            // At each round boundary, the server's CPU seconds since the last boundary divided by
            // the wall seconds give its cores, for example 7.5 s over 10 s is 0.75.
            if (elapsed >= qint64(round + 1) * RoundSeconds * 1000000000) {
                const double cpu = processCpuSeconds(serverPid);
                // The server being gone ends the rounds early, so fewer than Rounds entries come
                // back.
                if (cpu < 0) {
                    m_serverGone = true;
                    break;
                }
                cores.push_back((cpu - cpuBefore) / (double(elapsed - wallBefore) / 1e9));
                cpuBefore = cpu;
                wallBefore = elapsed;
                // Snapshots of sent reports and seat lines, from which main prints each round's
                // share by difference.
                m_sentAtRound.push_back(m_sent);
                for (Seat& seat : m_seats) {
                    seat.linesAtRound.push_back(seat.lines);
                }
                ++round;
            }
            // A 1 ms wait keeps the sending loop close to the schedule while incoming data is
            // still read.
            pump(1);
        }
        return cores;
    }

    // Reads until every seat has every report and every report its answer, or nothing more comes.
    void drain(int quietMs, int maxMs)
    {
        QElapsedTimer clock;
        clock.start();
        QElapsedTimer quiet;
        quiet.start();
        qint64 seen = progress();
        // Stops at maxMs, after quietMs without any new answer or line, or once complete() holds.
        while (clock.elapsed() < maxMs && quiet.elapsed() < quietMs && !complete()) {
            pump(20);
            if (const qint64 now = progress(); now != seen) {
                seen = now;
                quiet.restart();
            }
        }
    }

    int authenticated() const { return m_authenticated; }
    int failedCount() const
    {
        int count = 0;
        // Sums the counts of every failure reason.
        for (const int n : std::as_const(m_failures)) {
            count += n;
        }
        return count;
    }
    const QMap<QString, int>& failures() const { return m_failures; }
    int dropped() const { return m_dropped; }
    bool serverGone() const { return m_serverGone; }
    qint64 perRound() const { return m_perRound; }
    qint64 sent() const { return m_sent; }
    const std::vector<qint64>& sentAtRound() const { return m_sentAtRound; }
    const std::vector<Seat>& seats() const { return m_seats; }
    qint64 answered() const { return sum(&Terminal::answered); }
    qint64 refused() const { return sum(&Terminal::refused); }
    qint64 terminalsReporting() const
    {
        return std::count_if(m_terminals.begin(), m_terminals.end(), [](const Terminal& terminal) { return terminal.reports > 0; });
    }

private:
    // The host is taken in host order and converted, along with the port, to network order.
    static sockaddr_in address(const QHostAddress& host, quint16 port)
    {
        sockaddr_in where{};
        where.sin_family = AF_INET;
        where.sin_port = htons(port);
        where.sin_addr.s_addr = htonl(host.toIPv4Address());
        return where;
    }

    static void setNonBlocking(int fd)
    {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }

    // The tag travels in data.u64 and is all pump uses to find the terminal or seat.
    void watch(int fd, quint64 tag, quint32 events, int operation)
    {
        epoll_event event{};
        event.events = events;
        event.data.u64 = tag;
        ::epoll_ctl(m_epoll, operation, fd, &event);
    }

    // Ids are 1-based: index 0 is vehicle 1.
    static qint64 id(size_t index) { return qint64(index) + 1; }
    // Even ids use the 2013 edition and odd ids the 2019 one, so both editions are present in
    // equal numbers.
    static Jt808Edition editionOf(size_t index) { return id(index) % 2 == 0 ? Jt808Edition::V2013 : Jt808Edition::V2019; }

    void start(size_t index)
    {
        Terminal& terminal = m_terminals[index];
        terminal.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (terminal.fd < 0) {
            terminal.state = Terminal::State::Failed;
            ++m_failures[QStringLiteral("socket: %1").arg(QString::fromLocal8Bit(std::strerror(errno)))];
            return;
        }
        const sockaddr_in source = address(QHostAddress(quint32(0x7f000002u + index / PerSourceAddress)), 0);
        const sockaddr_in server = address(QHostAddress::LocalHost, m_gatewayPort);
        // Counted before bind, so the decrement in fail() for a Connecting terminal keeps
        // m_inFlight balanced when bind or connect fails.
        ++m_inFlight;
        terminal.state = Terminal::State::Connecting;
        if (::bind(terminal.fd, reinterpret_cast<const sockaddr*>(&source), sizeof source) != 0) {
            fail(index, QStringLiteral("bind: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
            return;
        }
        // A non-blocking connect normally returns EINPROGRESS; the first epoll event later goes to
        // connected().
        if (::connect(terminal.fd, reinterpret_cast<const sockaddr*>(&server), sizeof server) != 0 && errno != EINPROGRESS) {
            fail(index, QStringLiteral("connect: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
            return;
        }
        // EPOLLOUT signals that the connect has finished.
        watch(terminal.fd, index, EPOLLIN | EPOLLOUT | EPOLLRDHUP, EPOLL_CTL_ADD);
    }

    // SO_ERROR holds the outcome of the non-blocking connect.
    void connected(size_t index)
    {
        Terminal& terminal = m_terminals[index];
        int error = 0;
        socklen_t length = sizeof error;
        ::getsockopt(terminal.fd, SOL_SOCKET, SO_ERROR, &error, &length);
        if (error != 0) {
            fail(index, QStringLiteral("connect: %1").arg(QString::fromLocal8Bit(std::strerror(error))));
            return;
        }
        // EPOLLOUT is dropped because with level triggering a writable socket would report an
        // event on every wait.
        watch(terminal.fd, index, EPOLLIN | EPOLLRDHUP, EPOLL_CTL_MOD);
        terminal.state = Terminal::State::Registering;
        const Jt808Registration registration{44, 100, QStringLiteral("ORVA"), QStringLiteral("JT808-V2"),
                                             QStringLiteral("B%1").arg(id(index)), 1, plateOf(id(index))};
        // Registration is the first frame, with the vehicle's plate as seeded, in the edition this
        // terminal uses.
        sendFrame(index, Jt808Id::Registration, Jt808RegistrationBody(registration, editionOf(index)));
    }

    // Frames and sends one message; whatever the socket does not take goes to unsent, and EPOLLOUT
    // is turned on until flush() empties it.
    void sendFrame(size_t index, quint16 messageId, const QByteArray& body)
    {
        Terminal& terminal = m_terminals[index];
        Jt808Header header;
        header.messageId = messageId;
        header.edition = editionOf(index);
        header.phone = QString::number(FirstSim + id(index));
        header.serial = terminal.serial++;
        const QByteArray bytes = EncodeJt808Frame(header, body);
        // With bytes already waiting, this frame goes behind them so the gateway never sees frames
        // out of order.
        if (!terminal.unsent.isEmpty()) {
            terminal.unsent += bytes;
            return;
        }
        const ssize_t sent = ::send(terminal.fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
        // EAGAIN counts as nothing sent and goes to the partial path below; other errors lose the
        // connection.
        if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            lost(index, QStringLiteral("send: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
            return;
        }
        if (sent < bytes.size()) {
            // sent is -1 after EAGAIN, so the max keeps the whole frame.
            terminal.unsent = bytes.sliced(std::max<ssize_t>(sent, 0));
            watch(terminal.fd, index, EPOLLIN | EPOLLOUT | EPOLLRDHUP, EPOLL_CTL_MOD);
        }
    }

    void flush(size_t index)
    {
        Terminal& terminal = m_terminals[index];
        const ssize_t sent = ::send(terminal.fd, terminal.unsent.constData(), size_t(terminal.unsent.size()), MSG_NOSIGNAL);
        // Only bytes the socket took are removed; an error here leaves unsent unchanged.
        if (sent > 0) {
            terminal.unsent.remove(0, sent);
        }
        if (terminal.unsent.isEmpty()) {
            // Once empty, the terminal goes back to read events only.
            watch(terminal.fd, index, EPOLLIN | EPOLLRDHUP, EPOLL_CTL_MOD);
        }
    }

    // The k-th report of the run goes to terminal k % count, its time k / rate seconds after the base.
    qint64 offsetOf(size_t index, quint32 report) const
    {
        // With 30000 terminals and 50000 a round, index 5's report 2 is k = 60005, giving 60005 *
        // 10 / 50000 = 12 s; because perRound is at most terminals * RoundSeconds, one terminal's
        // offsets strictly increase.
        return (qint64(report) * qint64(m_terminals.size()) + qint64(index)) * RoundSeconds / m_perRound;
    }

    void send(qint64 k)
    {
        // The same k % count mapping offsetOf assumes, so report number terminal.reports is due at
        // the offset it computes.
        const size_t index = size_t(k % qint64(m_terminals.size()));
        Terminal& terminal = m_terminals[index];
        if (terminal.state != Terminal::State::Ready) {
            return;
        }
        Jt808Location fix;
        fix.status = Jt808Status::AccOn | Jt808Status::Located;
        fix.latitude = 23.0 + double(index % 1000) * 0.0001;
        fix.longitude = 113.0 + double(index / 1000) * 0.0001;
        fix.altitude = 20;
        fix.speed = 36.5;
        fix.direction = int(index % 360);
        // The fix carries the base plus offsetOf, which line() later recomputes to match a seat's
        // line.
        fix.time = m_baseMs + offsetOf(index, terminal.reports) * 1000;
        // Mileage grows by 0.1 for each report this terminal sends.
        fix.mileage = 1000.0 + terminal.reports * 0.1;
        fix.satellites = 9;
        // Counted before sending so line() treats this report as sent as soon as a seat relays it.
        ++terminal.reports;
        ++m_sent;
        sendFrame(index, Jt808Id::Location, Jt808LocationBody(fix));
    }

    // Closes the terminal and counts the reason; a second call for the same terminal does nothing.
    void fail(size_t index, const QString& why)
    {
        Terminal& terminal = m_terminals[index];
        if (terminal.state == Terminal::State::Failed) {
            return;
        }
        // Only Connecting, Registering and Authenticating terminals are in m_inFlight: Ready
        // already left it, and Waiting never entered.
        if (terminal.state != Terminal::State::Ready && terminal.state != Terminal::State::Waiting) {
            --m_inFlight;
        }
        terminal.state = Terminal::State::Failed;
        if (terminal.fd >= 0) {
            ::close(terminal.fd);
            terminal.fd = -1;
        }
        // Failures are grouped by their exact text, which main prints one line per reason.
        ++m_failures[why];
    }

    // A connection gone: a failure before authentication, a drop after it.
    void lost(size_t index, const QString& why)
    {
        if (m_terminals[index].state == Terminal::State::Ready) {
            ++m_dropped;
        }
        fail(index, why);
    }

    void received(size_t index, QByteArrayView escaped)
    {
        Terminal& terminal = m_terminals[index];
        const Jt808Read<Jt808Frame> decoded = DecodeJt808Frame(escaped);
        // Frames that do not decode, and any frame after a failure, are ignored.
        if (!decoded.ok() || terminal.state == Terminal::State::Failed) {
            return;
        }
        const Jt808Frame& frame = decoded.value;
        // A registration answer counts only while the terminal waits for one.
        if (frame.header.messageId == Jt808Id::RegistrationResponse && terminal.state == Terminal::State::Registering) {
            const Jt808Read<Jt808RegistrationResponse> response = ReadJt808RegistrationResponse(frame.body);
            if (!response.ok() || response.value.result != Jt808Registered::Success) {
                fail(index, QStringLiteral("registration refused (%1)").arg(response.value.result));
                return;
            }
            terminal.state = Terminal::State::Authenticating;
            // The authentication carries the code from the response and a 15-character field of
            // "86" plus the id padded to 13 digits, so id 7 gives 860000000000007.
            sendFrame(index, Jt808Id::Authentication,
                      Jt808AuthenticationBody({response.value.authenticationCode, QStringLiteral("86%1").arg(id(index), 13, 10, QLatin1Char('0')),
                                               QStringLiteral("BENCH 1.0")},
                                              editionOf(index)));
            return;
        }
        // Apart from the registration answer, only the platform's general responses are used.
        if (frame.header.messageId != Jt808Id::PlatformResponse) {
            return;
        }
        const Jt808Read<Jt808GeneralResponse> response = ReadJt808GeneralResponse(frame.body);
        if (!response.ok()) {
            return;
        }
        if (response.value.messageId == Jt808Id::Authentication && terminal.state == Terminal::State::Authenticating) {
            if (response.value.result != Jt808Result::Success) {
                fail(index, QStringLiteral("authentication refused (%1)").arg(response.value.result));
                return;
            }
            terminal.state = Terminal::State::Ready;
            // Ready leaves the in-flight count, making room in connectAll for another start.
            --m_inFlight;
            ++m_authenticated;
        } else if (response.value.messageId == Jt808Id::Location) {
            // Each location answer adds to answered on success and to refused otherwise.
            ++(response.value.result == Jt808Result::Success ? terminal.answered : terminal.refused);
        }
    }

    void readTerminal(size_t index, quint32 events)
    {
        Terminal& terminal = m_terminals[index];
        // The first event after start() means the connect has finished; the registration is sent
        // from there.
        if (terminal.state == Terminal::State::Connecting) {
            connected(index);
            return;
        }
        if ((events & EPOLLOUT) != 0 && !terminal.unsent.isEmpty()) {
            flush(index);
        }
        char buffer[4096];
        // Checking fd ends the loop when received(), called from append, or lost() has closed the
        // terminal.
        while (terminal.fd >= 0) {
            const ssize_t got = ::recv(terminal.fd, buffer, sizeof buffer, 0);
            if (got > 0) {
                terminal.framing.append(QByteArrayView(buffer, got));
                continue;
            }
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                return;
            }
            // recv returning 0 means the server closed the connection; anything else is reported
            // with the errno text.
            lost(index, got == 0 ? QStringLiteral("closed by the server") : QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
    }

    void readSeat(Seat& seat)
    {
        // Reads as much as 64 KiB per call until EAGAIN, so a seat's backlog drains within one
        // event.
        char buffer[64 * 1024];
        while (!seat.closed) {
            const ssize_t got = ::recv(seat.fd, buffer, sizeof buffer, 0);
            if (got > 0) {
                seat.framing.append(QByteArrayView(buffer, got));
                continue;
            }
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                return;
            }
            // Taken out of the epoll set so its level-triggered hangup stops waking pump.
            seat.closed = true;
            ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, seat.fd, nullptr);
        }
    }

    // A position line's terminal and time, checked against the reports that terminal sent, in order.
    void line(Seat& seat, QByteArrayView body)
    {
        const LinkEnvelope envelope(body);
        // Log-on answers only set flags; logOnSeats waits on loggedOn.
        if (envelope.kind() == LinkKinds::LogOnAccepted) {
            seat.loggedOn = true;
            return;
        }
        if (envelope.kind() == LinkKinds::LogOnRefused) {
            seat.refused = true;
            return;
        }
        if (envelope.kind() != LinkKinds::PositionReport) {
            return;
        }
        ++seat.lines;
        const QByteArrayView payload = envelope.payload();
        // The target inverts the phone numbering: 13800000006 gives index 5; an empty or missing
        // field gives a negative index, counted as unexpected.
        const qint64 index = fieldOf(payload, int(PositionField::Target)).toLongLong() - FirstSim - 1;
        const qint64 seconds = lineSeconds(fieldOf(payload, int(PositionField::GpsDate)), fieldOf(payload, int(PositionField::GpsTime)));
        if (index < 0 || index >= qint64(m_terminals.size()) || seconds < 0) {
            ++seat.unexpected;
            return;
        }
        const qint64 offset = seconds - m_baseSeconds;
        const quint32 reports = m_terminals[size_t(index)].reports;
        quint32& next = seat.next[size_t(index)];
        quint32 at = next;
        // Walks forward over this terminal's sent reports that are older than the line: with next
        // at 3 and reports 3 and 4 at offsets 20 and 26, a line at 26 stops at 4.
        while (at < reports && offsetOf(size_t(index), at) < offset) {
            ++at;
        }
        if (at < reports && offsetOf(size_t(index), at) == offset) {
            // In that example one report is skipped and next becomes 5; the seat then expects only
            // later reports.
            seat.skipped += at - next;
            next = at + 1;
            ++seat.matched;
        } else {
            // A repeated line, one older than next, or one whose report has not yet been counted
            // lands here.
            ++seat.unexpected;
        }
    }

    // Handles up to 1024 events per wait; a tag at or above SeatTag is a seat, anything below is a
    // terminal index.
    void pump(int timeoutMs)
    {
        epoll_event events[1024];
        const int count = ::epoll_wait(m_epoll, events, 1024, timeoutMs);
        for (int i = 0; i < count; ++i) {
            const quint64 tag = events[i].data.u64;
            if (tag >= SeatTag) {
                readSeat(m_seats[size_t(tag - SeatTag)]);
            } else {
                readTerminal(size_t(tag), events[i].events);
            }
        }
    }

    bool complete() const
    {
        // Done when every sent report has been answered either way and each seat has matched every
        // report or has closed.
        return answered() + refused() >= m_sent
            && std::all_of(m_seats.begin(), m_seats.end(), [this](const Seat& seat) { return seat.matched >= m_sent || seat.closed; });
    }

    qint64 progress() const
    {
        // Any change in answers or seat lines counts as progress and restarts drain's quiet timer.
        qint64 total = answered() + refused();
        for (const Seat& seat : m_seats) {
            total += seat.lines;
        }
        return total;
    }

    // Sums one counter over all terminals through a pointer to member.
    qint64 sum(quint32 Terminal::*field) const
    {
        qint64 total = 0;
        for (const Terminal& terminal : m_terminals) {
            total += terminal.*field;
        }
        return total;
    }

    // The requested count; it can exceed the terminals that fit and caps perRound.
    const qint64 m_goal;
    const quint16 m_gatewayPort;
    const quint16 m_seatPort;
    const int m_epoll;
    std::vector<Terminal> m_terminals;
    std::vector<Seat> m_seats;
    // Terminals started and not yet Ready or Failed.
    int m_inFlight = 0;
    int m_authenticated = 0;
    int m_dropped = 0;
    bool m_serverGone = false;
    QMap<QString, int> m_failures;
    // Starts at 1 so offsetOf never divides by zero before report() sets it.
    qint64 m_perRound = 1;
    qint64 m_baseMs = 0;
    qint64 m_baseSeconds = 0;
    qint64 m_sent = 0;
    std::vector<qint64> m_sentAtRound;
};

// Keeps at most most matching output lines of the server, each indented by four spaces.
QString serverLines(const ServerProcess& server, const QRegularExpression& pattern, int most)
{
    QStringList lines;
    for (const QString& line : server.output().split(u'\n')) {
        if (lines.size() < most && pattern.match(line).hasMatch()) {
            lines.append(QStringLiteral("    ") + line);
        }
    }
    return lines.join(u'\n');
}

} // namespace

int main(int argc, char* argv[])
{
    // Terminals keep Beijing time; the server started from here inherits the zone.
    qputenv("TZ", "Asia/Shanghai");
    PinLocalTimeZone();
    QCoreApplication app(argc, argv);
    // A non-numeric argument reads as 0 and ends in the usage message.
    const int goal = argc > 1 ? std::atoi(argv[1]) : DefaultTerminals;
    if (goal < 1 || goal > 1000000) {
        std::fprintf(stderr, "usage: jt808_gateway [terminals]\n");
        return 2;
    }
    // Raised before the server starts, so the server inherits the same limits.
    const rlimit files = raiseFileLimit();
    std::printf("jt808_gateway: %d JT/T 808 terminals on loopback reporting every %d s, %d seats, load %s\n", goal, RoundSeconds, Seats,
                loadAverage().constData());
    std::fflush(stdout);

    QTemporaryDir directory;
    const QString url = QStringLiteral("sqlite:") + directory.filePath(QStringLiteral("fleet.db"));
    QElapsedTimer setUp;
    setUp.start();
    if (!ServerProcess::seed(QStringLiteral(ORVA_APPSERVER), url, {11, goal, 0, Password}, 1800000)) {
        std::fprintf(stderr, "seeding failed\n");
        return 1;
    }
    std::printf("  %d vehicles seeded in %.0f s\n", goal, double(setUp.elapsed()) / 1000);
    std::fflush(stdout);
    ServerProcess server(QStringLiteral(ORVA_GPSSERVER), {QStringLiteral("--db"), url, QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
                                                          QStringLiteral("--jt808-listen"), QStringLiteral("127.0.0.1:0"),
                                                          QStringLiteral("--jt808-idle"), QStringLiteral("600")});
    const QRegularExpression gatewayLine(QStringLiteral("JT/T 808 gateway on [0-9.]+:(\\d+)"));
    quint16 gatewayPort = 0;
    QElapsedTimer waited;
    waited.start();
    // Polls the server's output every 50 ms, for up to 10 s, for the gateway's listening line.
    while (server.port() != 0 && gatewayPort == 0 && waited.elapsed() < 10000) {
        gatewayPort = quint16(gatewayLine.match(server.output()).captured(1).toUInt());
        if (gatewayPort == 0) {
            usleep(50000);
        }
    }
    if (server.port() == 0 || gatewayPort == 0) {
        std::fprintf(stderr, "gpsserver did not start its gateway:\n%s\n", qPrintable(server.output()));
        return 1;
    }
    const qint64 pid = server.processId();
    // Each terminal is a file in both processes.
    const rlim_t serverFiles = fileLimitOf(pid);
    const rlim_t room = std::min(files.rlim_cur, serverFiles);
    // Both processes hold one descriptor per terminal, less FileReserve: with 65536 in both, 65280
    // fit, enough for 50000 but not for 100000.
    const int terminals = int(std::min<rlim_t>(rlim_t(goal), room > FileReserve ? room - FileReserve : 0));
    if (terminals < goal) {
        std::printf("  open files: %llu here (hard limit %llu, %llu refused), %llu for the server: only %d of %d terminals fit\n",
                    static_cast<unsigned long long>(files.rlim_cur), static_cast<unsigned long long>(files.rlim_max),
                    static_cast<unsigned long long>(WantedFileLimit), static_cast<unsigned long long>(serverFiles), terminals, goal);
    }
    if (terminals == 0) {
        return 1;
    }

    // The seats connect to the server's main port, the terminals to the gateway.
    GatewayBench bench(goal, terminals, gatewayPort, server.port());
    if (!bench.logOnSeats(30000)) {
        std::fprintf(stderr, "the seats did not log on\n");
        return 1;
    }
    // The memory baseline is taken after a second of pumping with the seats already logged on, so
    // their cost stays out of the per-connection figure.
    bench.idle(1000);
    const qint64 before = residentBytes(pid);
    const double cpuBeforeConnecting = processCpuSeconds(pid);
    const double connectSeconds = bench.connectAll(pid);
    const double connectCpu = processCpuSeconds(pid) - cpuBeforeConnecting;
    // The server's own upkeep of the connections, nothing coming in.
    const double cpuBeforeIdle = processCpuSeconds(pid);
    QElapsedTimer idled;
    idled.start();
    bench.idle(IdleSeconds * 1000);
    // Server CPU seconds over the idle window's wall seconds.
    const double idleCores = (processCpuSeconds(pid) - cpuBeforeIdle) / (double(idled.elapsed()) / 1000);
    const qint64 after = residentBytes(pid);
    const qint64 serverFilesOpen = openFiles(pid);
    const int connected = bench.authenticated();
    // The number of source addresses is the terminals divided by PerSourceAddress, rounded up:
    // 50000 gives 5.
    std::printf("  connected %d of %d (registered and authenticated, %d at a time, %d source addresses) in %.1f s, %.0f/s, "
                "server %.1f s of CPU\n",
                connected, goal, InFlight, (terminals + PerSourceAddress - 1) / PerSourceAddress, connectSeconds,
                connectSeconds > 0 ? connected / connectSeconds : 0.0, connectCpu);
    for (auto failure = bench.failures().cbegin(); failure != bench.failures().cend(); ++failure) {
        std::printf("    %d failed: %s\n", failure.value(), qPrintable(failure.key()));
    }
    // A 300 MiB growth over 50000 connections is 6291 bytes, about 6.14 KiB, under the goal.
    const double perConnection = connected > 0 ? double(after - before) / connected : 0;
    std::printf("  server resident %.1f MiB before, %.1f MiB with %d idle terminals, %lld files open: %.2f KiB a connection "
                "(goal < %.0f KiB); %.2f cores while they are idle\n",
                double(before) / 1048576, double(after) / 1048576, connected, static_cast<long long>(serverFilesOpen), perConnection / 1024,
                GoalBytesPerConnection / 1024, idleCores);
    std::fflush(stdout);

    const std::vector<double> cores = bench.report(pid);
    // Stops after 10 s without news or 120 s in all.
    bench.drain(10000, 120000);
    const qint64 sent = bench.sent();
    // With 30000 terminals and 50000 a round, this prints one report every 6.0 s per terminal.
    const double interval = double(RoundSeconds) * double(terminals) / double(bench.perRound());
    std::printf("  %lld reports from %lld terminals, one every %.1f s each, %lld a round of %d s (%.0f/s); 0x8001 answers: "
                "%lld success, %lld refused, %lld missing\n",
                static_cast<long long>(sent), static_cast<long long>(bench.terminalsReporting()), interval,
                static_cast<long long>(bench.perRound()), RoundSeconds, double(bench.perRound()) / RoundSeconds,
                static_cast<long long>(bench.answered()), static_cast<long long>(bench.refused()),
                static_cast<long long>(sent - bench.answered() - bench.refused()));
    for (size_t round = 0; round < cores.size(); ++round) {
        // Round counts are differences between successive snapshots, starting from zero.
        const qint64 sentBefore = round == 0 ? 0 : bench.sentAtRound()[round - 1];
        QString lines;
        for (const Seat& seat : bench.seats()) {
            const qint64 linesBefore = round == 0 ? 0 : seat.linesAtRound[round - 1];
            lines += QStringLiteral(" %1").arg(seat.linesAtRound[round] - linesBefore);
        }
        std::printf("    round %zu: %lld sent, server %.2f cores, position lines per seat%s\n", round + 1,
                    static_cast<long long>(bench.sentAtRound()[round] - sentBefore), cores[round], qPrintable(lines));
    }
    std::vector<double> sorted = cores;
    std::sort(sorted.begin(), sorted.end());
    // With no rounds measured, cpuMet below is false whatever this value is.
    const double median = sorted.empty() ? 99 : sorted[sorted.size() / 2];
    if (!sorted.empty()) {
        std::printf("  server CPU per round  min %.2f  median %.2f  max %.2f cores (goal < %.1f)\n", sorted.front(), median, sorted.back(),
                    GoalCores);
    }
    // Refused answers count against delivery, since only successful ones are compared with sent.
    bool delivered = bench.dropped() == 0 && bench.answered() == sent;
    for (size_t s = 0; s < bench.seats().size(); ++s) {
        const Seat& seat = bench.seats()[s];
        // Reports this seat never matched, including those it skipped.
        const qint64 lost = sent - seat.matched;
        // A closed seat fails delivery even if its matched count is complete.
        delivered = delivered && lost == 0 && !seat.closed;
        std::printf("  seat %zu: %lld position lines, %lld of %lld reports by terminal and time, lost %lld (%.3f %%), %lld skipped, "
                    "%lld unexpected%s\n",
                    s + 1, static_cast<long long>(seat.lines), static_cast<long long>(seat.matched), static_cast<long long>(sent),
                    static_cast<long long>(lost), sent == 0 ? 0.0 : 100.0 * double(lost) / double(sent), static_cast<long long>(seat.skipped),
                    static_cast<long long>(seat.unexpected), seat.closed ? ", DROPPED" : "");
    }
    if (bench.serverGone()) {
        delivered = false;
        std::printf("  gpsserver is gone\n");
    }
    if (bench.dropped() > 0) {
        std::printf("  %d authenticated terminals dropped during the run\n", bench.dropped());
    }
    if (bench.failedCount() > 0 || bench.dropped() > 0 || !delivered) {
        // Up to eight server lines that mention a loss or refusal are shown only when something
        // went wrong.
        const QString lines = serverLines(server, QRegularExpression(QStringLiteral("gone|refused|dropping|behind|failed")), 8);
        if (!lines.isEmpty()) {
            std::printf("  the server said:\n%s\n", qPrintable(lines));
        }
    }
    std::fflush(stdout);
    // The server gets up to 120 s to stop after SIGTERM; any other result fails the goal.
    const int stopped = server.stop(SIGTERM, 120000);
    if (stopped != 0) {
        std::printf("  gpsserver did not stop cleanly (%d)\n", stopped);
    }

    // Compared with the goal, not the fitted count, so a file-limit cap alone makes the goal
    // unmet.
    const bool allConnected = connected == goal;
    const bool cpuMet = !sorted.empty() && median < GoalCores;
    const bool memoryMet = connected > 0 && perConnection < GoalBytesPerConnection;
    const bool met = allConnected && delivered && cpuMet && memoryMet && stopped == 0;
    QStringList missed;
    if (!allConnected) {
        missed << QStringLiteral("%1 of %2 connected").arg(connected).arg(goal);
    }
    if (!delivered) {
        missed << QStringLiteral("reports lost");
    }
    if (!cpuMet) {
        missed << QStringLiteral("CPU");
    }
    if (!memoryMet) {
        missed << QStringLiteral("memory");
    }
    if (stopped != 0) {
        missed << QStringLiteral("server stop");
    }
    std::printf("  goal %d terminals reporting every %d s, delivered to %d seats without loss, server under one core and under "
                "%.0f KiB an idle connection: %s%s\n",
                goal, RoundSeconds, Seats, GoalBytesPerConnection / 1024, met ? "met" : "NOT met",
                met ? "" : qPrintable(QStringLiteral(" (") + missed.join(QStringLiteral(", ")) + u')'));
    std::printf("  load at the end %s\n", loadAverage().constData());
    // The exit status follows the same verdict as the last line printed.
    return met ? 0 : 1;
}
