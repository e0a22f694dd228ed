#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <chrono>
#include <csignal>
#include <map>
#include <optional>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include "cli/cli_run.h"
#include "net/async_socket.h"
#include "net/resolver.h"
#include "tests/support/dante_server.h"
#include "tests/support/event_wait.h"
#include "tests/support/loopback_listener.h"
#include "tests/support/nginx_server.h"
#include "tests/support/scripted_server.h"
#include "tests/support/test_certificates.h"
#include "util/zarvo_honk_os.h"

namespace {

using testsupport::Answer;
using testsupport::TScriptedServer;
using TScript = TScriptedServer::TScript;

constexpr int kProgramTimeoutMs = 20000;
constexpr char kHeaderEnd[] = "\r\n\r\n";

// The report of a successful query for `url`, as printed for an answer with
// kFullAnswer's header (German locale).
QByteArray SuccessReport(const std::string& url) {
    return "HTTP Report für\n  " + QByteArray::fromStdString(url) +
           "\n\n"
           "Status\n  OK (200)\n"
           "Dateigröße\n  12,50 kB\n"
           "Dateityp\n  text/html\n"
           "Server-Betriebssystem\n  Testserver/1.0\n"
           "Datum\n  Mon, 07 Dec 2026 20:00:00 GMT\n"
           "Zuletzt geändert\n  Sun, 01 Mar 2026 08:30:00 GMT\n";
}

constexpr char kFullAnswer[] = "HTTP/1.0 200 OK\r\n"
                               "Content-Length: 12800\r\n"
                               "Content-Type: text/html\r\n"
                               "Server: Testserver/1.0\r\n"
                               "Date: Mon, 07 Dec 2026 20:00:00 GMT\r\n"
                               "Last-Modified: Sun, 01 Mar 2026 08:30:00 GMT\r\n"
                               "\r\n";

// A server that reads the request and then says nothing until it is destroyed.
TScript Silence() {
    return {TScriptedServer::ExpectUntil(kHeaderEnd), TScriptedServer::WaitGate(1)};
}

struct TProgramResult {
    QProcess::ExitStatus Status = QProcess::CrashExit;
    int ExitCode = -1;
    QByteArray Out;
    QByteArray Err;
};

// Runs quorvik-cli without any display and with German number formats.
class CliProgramTest : public ::testing::Test {
protected:
    void Start(const QStringList& arguments) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
        for (const auto& [name, value] : Environment)
            environment.insert(name, value);
        Process.setProcessEnvironment(environment);
        Process.start(QStringLiteral(QUORVIK_CLI_PATH), arguments);
        ASSERT_TRUE(Process.waitForStarted(kProgramTimeoutMs));
    }

    TProgramResult Finish() {
        EXPECT_TRUE(Process.waitForFinished(kProgramTimeoutMs));
        return {Process.exitStatus(), Process.exitCode(), Process.readAllStandardOutput(),
                Process.readAllStandardError()};
    }

    TProgramResult Run(const QStringList& arguments) {
        Start(arguments);
        return Finish();
    }

    QProcess Process;
    std::map<QString, QString> Environment; // variables added for the program
};

TEST_F(CliProgramTest, SuccessfulQueryUsesTheMainWindowClientSettingsAndPrintsTheReport) {
    TScriptedServer server({Answer(kFullAnswer)});
    const std::string url = server.Url("/doc.html");
    const TProgramResult result = Run({QString::fromStdString(url)});

    EXPECT_EQ(result.Status, QProcess::NormalExit);
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Out.toStdString(), SuccessReport(url).toStdString());
    EXPECT_TRUE(result.Err.isEmpty()) << result.Err.toStdString();
    const std::string request = server.Received(0);
    EXPECT_EQ(request.rfind("HEAD /doc.html HTTP/1.0\r\n", 0), 0u) << request;
    EXPECT_NE(request.find("\r\nAccept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, "
                           "*/*\r\n"),
              std::string::npos)
        << request;
    const std::string agent =
        "\r\nUser-Agent: Mozilla/3.0 (compatible; Vendrix Quorvik 1.01; Linux " +
        TZarvoHonkOS().Version().toStdString() + ")\r\n";
    EXPECT_NE(request.find(agent), std::string::npos) << request;
}

TEST_F(CliProgramTest, LinesKeepMarkersAndTheNoBreakSpaceInUtf8) {
    // The server's bytes are Windows-1252: 0xE9 is "é", 0x80 the euro sign.
    TScriptedServer server({Answer("HTTP/1.0 200 OK\r\nServer: Caf\xE9 \x80\r\n\r\n")});
    const std::string url = server.Url();
    const TProgramResult result = Run({"--lines", QString::fromStdString(url)});

    EXPECT_EQ(result.ExitCode, 0);
    const std::string out = result.Out.toStdString();
    EXPECT_EQ(out.rfind(">>HTTP Report für<<\n\xC2\xA0 " + url +
                            "\n\n>>Status<<\n\xC2\xA0 OK (200)\n>>Dateigröße<<\n",
                        0),
              0u)
        << out;
    EXPECT_NE(out.find("\n>>Server-Betriebssystem<<\n\xC2\xA0 Café €\n"), std::string::npos) << out;
}

TEST_F(CliProgramTest, ServerErrorAndRefusedConnectionShowTheErrorSection) {
    std::string refusedPort;
    {
        const TScriptedServer closed({});
        refusedPort = closed.PortStr();
    }
    TScriptedServer server({Answer("HTTP/1.0 404 Nicht da\r\nServer: Testserver/1.0\r\n\r\n")});
    const struct {
        std::string Url;
        const char* Message;
    } cases[] = {
        {server.Url("/missing"), "Nicht da"},
        {"http://127.0.0.1:" + refusedPort + "/", "Connection refused (Error #10061)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Url);
        const TProgramResult result = Run({QString::fromStdString(c.Url)});
        EXPECT_EQ(result.Status, QProcess::NormalExit);
        EXPECT_EQ(result.ExitCode, 1);
        const QByteArray errorSection = "\n\n\nEs ist ein Fehler aufgetreten\n"
                                        "  Status: Not Found (404)\n"
                                        "  Meldung: " +
                                        QByteArray(c.Message) + "\n\n\nDateigröße\n";
        EXPECT_TRUE(result.Out.contains(errorSection)) << result.Out.toStdString();
        EXPECT_FALSE(result.Out.contains("\nStatus\n")) << result.Out.toStdString();
    }
}

TEST_F(CliProgramTest, JsonIsTheWholeOutputAndNamesWhatEndedTheQuery) {
    std::string refusedPort;
    {
        const TScriptedServer closed({});
        refusedPort = closed.PortStr();
    }
    TScriptedServer server(
        {Answer(kFullAnswer), Answer("HTTP/1.0 404 Nicht da\r\n\r\n"), Silence()});
    const struct {
        QStringList Options;
        std::string Url;
        int ExitCode;
        const char* Kind; // null: no error
    } cases[] = {
        {{}, server.Url("/doc.html"), 0, nullptr},
        {{}, server.Url("/missing"), 1, "http"},
        {{"--timeout", "0.3"}, server.Url("/silent"), 1, "timeout"},
        {{}, "http://127.0.0.1:" + refusedPort + "/", 1, "connect"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Url);
        const TProgramResult result =
            Run(c.Options + QStringList{"--json", QString::fromStdString(c.Url)});
        EXPECT_EQ(result.ExitCode, c.ExitCode);
        QJsonParseError error{};
        const QJsonObject json = QJsonDocument::fromJson(result.Out, &error).object();
        ASSERT_EQ(error.error, QJsonParseError::NoError) << result.Out.toStdString();
        EXPECT_TRUE(result.Out.endsWith("}\n"));
        EXPECT_EQ(json["url"].toString().toStdString(), c.Url);
        EXPECT_EQ(json["ok"].toBool(), c.Kind == nullptr);
        EXPECT_EQ(json["error"]["kind"].toString(), QString::fromLatin1(c.Kind));
        EXPECT_EQ(json["final"]["url"].toString().toStdString(), c.Url);
        EXPECT_EQ(json["report"][0].toString(), QStringLiteral("HTTP Report für"));
        if (c.Kind == nullptr) {
            EXPECT_TRUE(result.Err.isEmpty()) << result.Err.toStdString();
            EXPECT_EQ(json["final"]["status"], 200);
            EXPECT_EQ(json["final"]["content_length"], 12800);
            EXPECT_EQ(json["final"]["server"], "Testserver/1.0");
        }
    }
}

TEST_F(CliProgramTest, HopsFollowTheReportAndEndWithTheFinalAddress) {
    TScriptedServer server({Answer(kFullAnswer)});
    const std::string url = server.Url("/doc.html");
    const TProgramResult result = Run({"--hops", QString::fromStdString(url)});
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_TRUE(result.Out.startsWith(SuccessReport(url) + "\n")) << result.Out.toStdString();
    EXPECT_TRUE(
        result.Out.endsWith("\nEndgültige Adresse: " + QByteArray::fromStdString(url) + "\n"))
        << result.Out.toStdString();
}

TEST_F(CliProgramTest, ServerOnIpv6LoopbackAnswersItsLiteralAddress) {
    if (!testsupport::HasIpv6Loopback())
        GTEST_SKIP() << "this machine has no IPv6 loopback";
    TScriptedServer server({Answer(kFullAnswer)}, "::1");
    const std::string url = server.Url("/doc.html");
    ASSERT_EQ(url.rfind("http://[::1]:", 0), 0u);
    const TProgramResult result = Run({QString::fromStdString(url)});
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Out.toStdString(), SuccessReport(url).toStdString());
}

// A name whose only address is ::1 comes from the client's lookup, replaced
// in a run inside this process: no hosts file can be relied on for one.
TEST(CliRunTest, ServerOnIpv6LoopbackAnswersANameWithOnlyThatAddress) {
    if (!testsupport::HasIpv6Loopback())
        GTEST_SKIP() << "this machine has no IPv6 loopback";
    TScriptedServer server({Answer(kFullAnswer)}, "::1");
    TCliOptions options;
    options.Url = QStringLiteral("http://v6only.test:%1/doc.html").arg(server.Port());
    QBuffer out;
    QBuffer err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    TCliRun run(options, out, err);
    run.Client().Socket().Resolver().NameWork = [](const std::string&) {
        return TLookupResult{0, {"::1"}};
    };
    EXPECT_EQ(run.Exec(), 0) << out.data().toStdString();
    EXPECT_TRUE(out.data().contains("\nStatus\n  OK (200)\n")) << out.data().toStdString();
    EXPECT_EQ(run.Client().Hops().back().Address, "::1");
}

// The times of a hop in --json: those it has are not negative and follow
// the order of the phases.
void ExpectTimesInOrder(const QJsonObject& times) {
    double last = 0;
    for (const char* phase : {"lookup", "connect", "tls", "first_byte", "total"}) {
        if (times[phase].isNull())
            continue;
        EXPECT_GE(times[phase].toDouble(), last) << phase;
        last = times[phase].toDouble();
    }
}

QJsonObject ParsedJson(const TProgramResult& result) {
    QJsonParseError error{};
    const QJsonObject json = QJsonDocument::fromJson(result.Out, &error).object();
    EXPECT_EQ(error.error, QJsonParseError::NoError) << result.Out.toStdString();
    return json;
}

// The lines of the standard output, without empty ones.
QStringList OutputLines(const TProgramResult& result) {
    return QString::fromUtf8(result.Out).split(u'\n', Qt::SkipEmptyParts);
}

// The lines --hops printed: those after the report's last empty line.
QStringList HopLines(const TProgramResult& result) {
    const QString out = QString::fromUtf8(result.Out);
    return out.mid(out.lastIndexOf(QStringLiteral("\n\n")) + 2).split(u'\n', Qt::SkipEmptyParts);
}

// nginx: /a redirects to /b (301), /b to /c.html (302, a path alone), and
// /loop to itself.
class CliNginxChainTest : public CliProgramTest {
protected:
    void SetUp() override {
        ASSERT_EQ(Server.Failure(), "");
        QFile file(Server.FilePath("www/c.html"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("<p>c</p>") == 8);
    }

    QString Url(const char* path) const { return QString::fromStdString(Server.Url(path)); }

    testsupport::TNginxServer Server{"  server { listen 127.0.0.1:%2; root %1/www;\n"
                                     "    location = /a { return 301 /b; }\n"
                                     "    location = /b { absolute_redirect off; "
                                     "return 302 /c.html; }\n"
                                     "    location = /loop { return 302 /loop; } }\n"};
};

TEST_F(CliNginxChainTest, HopsListEveryHopWithItsTargetAndTime) {
    const TProgramResult result = Run({"--hops", Url("/a")});
    EXPECT_EQ(result.ExitCode, 0);
    const QStringList lines = HopLines(result);
    const QString hops[] = {
        "1  301 Moved Permanently  " + Url("/a") + " -> " + Url("/b"),
        "2  302 Moved Temporarily  " + Url("/b") + " -> " + Url("/c.html"),
        "3  200 OK  " + Url("/c.html"),
    };
    ASSERT_EQ(lines.size(), 4) << result.Out.toStdString();
    for (int i = 0; i < 3; ++i) {
        const QRegularExpression line("^" + QRegularExpression::escape(hops[i]) +
                                      "  \\d+\\.\\d ms$");
        EXPECT_TRUE(line.match(lines[i]).hasMatch()) << lines[i].toStdString();
    }
    EXPECT_EQ(lines[3], QStringLiteral("Endgültige Adresse: ") + Url("/c.html"));
}

TEST_F(CliNginxChainTest, JsonHoldsEveryHopKeyByKey) {
    const TProgramResult result = Run({"--json", Url("/a")});
    EXPECT_EQ(result.ExitCode, 0);
    const QJsonObject json = ParsedJson(result);
    EXPECT_EQ(json["url"], Url("/a"));
    EXPECT_EQ(json["ok"], true);
    EXPECT_TRUE(json["error"].isNull());
    const struct {
        const char* Path;
        int Status;
        const char* Reason;
        QJsonValue Location;
        QJsonValue Target;
    } rows[] = {
        {"/a", 301, "Moved Permanently", Url("/b"), Url("/b")},
        {"/b", 302, "Moved Temporarily", "/c.html", Url("/c.html")},
        {"/c.html", 200, "OK", QJsonValue::Null, QJsonValue::Null},
    };
    const QJsonArray hops = json["hops"].toArray();
    ASSERT_EQ(hops.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(rows[i].Path);
        const QJsonObject hop = hops[i].toObject();
        EXPECT_EQ(hop["url"], Url(rows[i].Path));
        EXPECT_EQ(hop["method"], "HEAD");
        EXPECT_TRUE(hop["proxy"].isNull());
        EXPECT_EQ(hop["address"], "127.0.0.1");
        EXPECT_EQ(hop["port"], Server.Port());
        EXPECT_EQ(hop["version"], "HTTP/1.1");
        EXPECT_EQ(hop["status"], rows[i].Status);
        EXPECT_EQ(hop["reason"], rows[i].Reason);
        EXPECT_EQ(hop["location"], rows[i].Location);
        EXPECT_EQ(hop["target"], rows[i].Target);
        const QJsonArray server = hop["headers"][0].toArray();
        EXPECT_EQ(server[0], "Server");
        EXPECT_TRUE(server[1].toString().startsWith("nginx")) << server[1].toString().toStdString();
        EXPECT_TRUE(hop["tls"].isNull());
        const QJsonObject times = hop["time_ms"].toObject();
        EXPECT_TRUE(times["lookup"].isNull()); // an address is not looked up
        EXPECT_TRUE(times["tls"].isNull());
        for (const char* phase : {"connect", "first_byte", "total"})
            EXPECT_TRUE(times[phase].isDouble()) << phase;
        ExpectTimesInOrder(times);
        EXPECT_TRUE(hop["error"].isNull());
    }
    const QJsonObject final = json["final"].toObject();
    EXPECT_EQ(final["url"], Url("/c.html"));
    EXPECT_EQ(final["status"], 200);
    EXPECT_EQ(final["reason"], "OK");
    EXPECT_EQ(final["content_length"], 8);
    EXPECT_EQ(final["content_type"], "text/html");
    EXPECT_TRUE(final["server"].toString().startsWith("nginx"));
    EXPECT_TRUE(final["date"].toString().endsWith(" GMT"));
    EXPECT_TRUE(final["last_modified"].toString().endsWith(" GMT"));
    EXPECT_EQ(json["report"][0], QStringLiteral("HTTP Report für"));
}

// The hop a query failed in names its failure in both forms.
// A thousand addresses from a file, each line in its place.
TEST_F(CliNginxChainTest, ListOfAThousandAddressesKeepsItsOrder) {
    constexpr int kAddresses = 1000;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile list(folder.filePath(QStringLiteral("list.txt")));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    for (int i = 0; i < kAddresses; ++i)
        list.write(QByteArray::fromStdString(Server.Url("/c.html?" + std::to_string(i)) + "\n"));
    list.close();
    const TProgramResult result =
        Run({"--brief", "--parallel", "16", "--per-host", "16", "--input", list.fileName()});
    EXPECT_EQ(result.ExitCode, 0) << result.Err.toStdString();
    const QStringList lines = OutputLines(result);
    ASSERT_EQ(lines.size(), kAddresses);
    for (int i = 0; i < kAddresses; ++i)
        ASSERT_TRUE(lines[i].startsWith(QString::fromStdString(
            "200\t" + Server.Url("/c.html?" + std::to_string(i)) + "\t8\ttext/html\t")))
            << lines[i].toStdString();
}

TEST_F(CliNginxChainTest, FailedHopShowsItsFailure) {
    std::string refusedPort;
    {
        const TScriptedServer closed({});
        refusedPort = closed.PortStr();
    }
    const QString refused = QString::fromStdString("http://127.0.0.1:" + refusedPort + "/");
    const struct {
        const char* Name;
        QString Url;
        const char* Kind;
        int Hops;
        const char* Failure;
        bool Connected;
    } cases[] = {
        {"Refused", refused, "connect", 1, "Connection refused (Error #10061)", false},
        {"TooManyRedirections", Url("/loop"), "redirects", 21, "too many redirections", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QJsonObject json = ParsedJson(Run({"--json", c.Url}));
        EXPECT_EQ(json["error"]["kind"], c.Kind);
        const QJsonArray hops = json["hops"].toArray();
        ASSERT_EQ(hops.size(), c.Hops);
        const QJsonObject last = hops.last().toObject();
        EXPECT_EQ(last["error"], c.Failure);
        EXPECT_EQ(last["address"].isNull(), !c.Connected);
        EXPECT_EQ(last["time_ms"]["connect"].isNull(), !c.Connected);
        EXPECT_EQ(last["status"].isNull(), !c.Connected);
        EXPECT_TRUE(last["target"].isNull());
        ExpectTimesInOrder(last["time_ms"].toObject());

        const TProgramResult listed = Run({"--hops", c.Url});
        EXPECT_EQ(listed.ExitCode, 1);
        const QStringList lines = HopLines(listed);
        ASSERT_EQ(lines.size(), c.Hops + 1) << listed.Out.toStdString();
        EXPECT_TRUE(lines[c.Hops - 1].startsWith(QString::number(c.Hops) +
                                                 "  Fehler: " + c.Failure + "  " + c.Url + "  "))
            << lines[c.Hops - 1].toStdString();
        EXPECT_EQ(lines.last(), QStringLiteral("Endgültige Adresse: ") + c.Url);
    }
}

TEST_F(CliProgramTest, RedirectShowsTheTargetAndHeadersListEveryHop) {
    TScriptedServer server({Answer("HTTP/1.0 302 Found\r\nLocation: /new\r\n\r\n"),
                            Answer("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n")});
    const std::string url = server.Url("/old");
    const TProgramResult result = Run({"--headers", QString::fromStdString(url)});

    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(server.Received(1).rfind("HEAD /new HTTP/1.0\r\n", 0), 0u) << server.Received(1);
    EXPECT_EQ(result.Out.toStdString(), "HTTP Report für\n  " + url +
                                            "\n\n"
                                            "Status\n  OK (200)\n"
                                            "Weiterleitung zu\n  /new\n"
                                            "Dateigröße\n  <unbekannt>\n"
                                            "Dateityp\n  text/plain\n"
                                            "Server-Betriebssystem\n  <unbekannt>\n"
                                            "Datum\n  <unbekannt>\n"
                                            "Zuletzt geändert\n  <unbekannt>\n"
                                            "\n"
                                            "HTTP/1.0 302 Found\n"
                                            "Location: /new\n"
                                            "HTTP/1.0 200 OK\n"
                                            "Content-Type: text/plain\n");
}

TEST_F(CliProgramTest, GetWritesTheBodyAndReportsTheRate) {
    const std::string body(5000, 'b');
    TScriptedServer server({Answer("HTTP/1.0 200 OK\r\nContent-Length: 5000\r\n"
                                   "Content-Type: application/octet-stream\r\n\r\n" +
                                   body)});
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("body.bin"));
    const TProgramResult result =
        Run({"--get", "-o", file, QString::fromStdString(server.Url("/file"))});

    EXPECT_EQ(result.ExitCode, 0) << result.Err.toStdString();
    EXPECT_EQ(server.Received(0).rfind("GET /file HTTP/1.0\r\n", 0), 0u);
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll().toStdString(), body);
    const QRegularExpression rate(QStringLiteral("\nDateityp\n  application/octet-stream\n"
                                                 "Geschwindigkeit\n  [0-9.]+,[0-9]{2} "
                                                 "(bytes|kB|MB|GB)/Sek\\.\n"
                                                 "Server-Betriebssystem\n"));
    EXPECT_TRUE(rate.match(QString::fromUtf8(result.Out)).hasMatch()) << result.Out.toStdString();
}

TEST_F(CliProgramTest, BodyThatCannotBeWrittenFailsTheRun) {
    TScriptedServer server(
        {Answer("HTTP/1.0 200 OK\r\nContent-Length: 5000\r\n\r\n" + std::string(5000, 'b'))});
    const TProgramResult result =
        Run({"--get", "-o", "/dev/full", QString::fromStdString(server.Url())});

    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_TRUE(result.Out.contains("\nStatus\n  OK (200)\n"));
    EXPECT_TRUE(result.Err.contains("nicht vollständig in „/dev/full“"))
        << result.Err.toStdString();
}

// A body whose writing fails half-way (as on a full disk) fails the run and
// leaves the file as it was before the run.
TEST_F(CliProgramTest, ABodyWriteThatFailsLeavesTheOldFile) {
    constexpr rlim_t kFileSizeLimit = 4096;
    TScriptedServer server(
        {Answer("HTTP/1.0 200 OK\r\nContent-Length: 8000\r\n\r\n" + std::string(8000, 'b'))});
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("body.bin"));
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write("old body") == 8);
    old.close();
    Process.setChildProcessModifier([] {
        const rlimit limit{kFileSizeLimit, kFileSizeLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, SIG_IGN);
    });
    const TProgramResult result = Run({"--get", "-o", file, QString::fromStdString(server.Url())});

    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_TRUE(result.Err.contains("nicht vollständig in")) << result.Err.toStdString();
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "old body");
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"body.bin"});
}

// "-o -" puts the body on the standard output, alone: the report goes to the
// standard error output then, and no file named "-" is made.
TEST_F(CliProgramTest, DashAsOutputFileWritesTheBodyToStandardOutput) {
    const std::string body = "line one\nline two\n";
    TScriptedServer server({Answer(
        "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body)});
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    Process.setWorkingDirectory(folder.path());
    const TProgramResult result =
        Run({"--get", "--headers", "-o", "-", QString::fromStdString(server.Url())});

    EXPECT_EQ(result.ExitCode, 0) << result.Err.toStdString();
    EXPECT_EQ(result.Out.toStdString(), body);
    EXPECT_TRUE(result.Err.contains("\nStatus\n  OK (200)\n")) << result.Err.toStdString();
    EXPECT_TRUE(result.Err.contains("\nHTTP/1.0 200 OK\n")) << result.Err.toStdString();
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

TEST_F(CliProgramTest, ProxyReceivesTheAbsoluteAddress) {
    TScriptedServer proxy({Answer(kFullAnswer)});
    const TProgramResult result =
        Run({"--proxy", QString::fromStdString("127.0.0.1:" + proxy.PortStr()),
             "http://origin.invalid/page"});

    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(proxy.Received(0).rfind("HEAD http://origin.invalid/page HTTP/1.0\r\n", 0), 0u)
        << proxy.Received(0);
}

// Each row: the environment, the options, and who is asked: the proxy for
// the absolute address, or the server itself.
struct TProxyCase {
    const char* Name;
    std::map<QString, QString> Environment;
    QStringList Options;
    bool ThroughProxy;
};

class CliProxyTest : public CliProgramTest, public ::testing::WithParamInterface<TProxyCase> {};

TEST_P(CliProxyTest, AsksWhomTheEnvironmentAndTheOptionsSay) {
    const TProxyCase& c = GetParam();
    TScriptedServer proxy({Answer(kFullAnswer)});
    TScriptedServer server({Answer(kFullAnswer)});
    const auto withPorts = [&](QString text) {
        return text.replace("{proxy}", proxy.PortStr().c_str());
    };
    for (const auto& [name, value] : c.Environment)
        Environment[name] = withPorts(value);
    QStringList arguments;
    for (const QString& option : c.Options)
        arguments << withPorts(option);
    const std::string url = server.Url("/doc.html");
    const TProgramResult result = Run(arguments << QString::fromStdString(url));

    EXPECT_EQ(result.ExitCode, 0) << result.Out.toStdString() << result.Err.toStdString();
    EXPECT_EQ(result.Out.toStdString(), SuccessReport(url).toStdString());
    const std::string asked = c.ThroughProxy ? proxy.Received(0) : server.Received(0);
    const std::string target = c.ThroughProxy ? url : "/doc.html";
    EXPECT_EQ(asked.rfind("HEAD " + target + " HTTP/1.0\r\n", 0), 0u) << asked;
    EXPECT_EQ((c.ThroughProxy ? server : proxy).Accepted(), 0u);
}

const QString kProxyAt = QStringLiteral("127.0.0.1:{proxy}");
INSTANTIATE_TEST_SUITE_P(
    Cases, CliProxyTest,
    ::testing::Values(
        TProxyCase{"HttpProxyVariable", {{"http_proxy", kProxyAt}}, {}, true},
        TProxyCase{"AllProxyVariable", {{"ALL_PROXY", "http://" + kProxyAt}}, {}, true},
        TProxyCase{"NoProxyVariable",
                   {{"http_proxy", kProxyAt}, {"no_proxy", "example.org,127.0.0.1"}},
                   {},
                   false},
        TProxyCase{"ProxyOptionWithScheme", {}, {"--proxy", "http://u:p@" + kProxyAt}, true},
        TProxyCase{"EmptyProxyOptionTurnsTheVariableOff",
                   {{"http_proxy", kProxyAt}},
                   {"--proxy", ""},
                   false},
        TProxyCase{"NoProxyOption", {{"http_proxy", kProxyAt}}, {"--noproxy", "*"}, false}),
    [](const auto& info) { return std::string(info.param.Name); });

// A server that refuses HEAD gets a GET whose header alone is read; the
// report says where its values come from.
TEST_F(CliProgramTest, RefusedHeadIsAskedAgainAsGetUnlessSwitchedOff) {
    const std::string refusal = "HTTP/1.0 501 Not Implemented\r\n\r\n";
    TScriptedServer server({Answer(refusal), Answer(kFullAnswer), Answer(refusal)});
    const std::string url = server.Url("/doc.html");
    TProgramResult result = Run({QString::fromStdString(url)});
    EXPECT_EQ(result.ExitCode, 0);
    QByteArray expected = SuccessReport(url);
    expected.replace("OK (200)\n", "OK (200)\n  Der Server lehnt HEAD ab; die Angaben stammen aus "
                                   "einer GET-Anfrage.\n");
    EXPECT_EQ(result.Out.toStdString(), expected.toStdString());
    EXPECT_EQ(server.Received(1).rfind("GET /doc.html HTTP/1.0\r\n", 0), 0u);

    result = Run({"--no-head-fallback", QString::fromStdString(url)});
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_TRUE(result.Out.contains("  Status: Not Implemented (501)\n"))
        << result.Out.toStdString();
    EXPECT_FALSE(result.Out.contains("lehnt HEAD ab")) << result.Out.toStdString();
    EXPECT_EQ(server.Accepted(), 3u);
}

// Letters of any script go out as UTF-8; the report keeps what its code page
// holds and writes the rest as the address's percent-encoded bytes.
TEST_F(CliProgramTest, AddressInAnyScriptGoesOutAsUtf8) {
    TScriptedServer server({Answer(kFullAnswer)});
    const std::string url = server.Url("/");
    const TProgramResult result =
        Run({QString::fromStdString(url) + QStringLiteral("\u043F\u0443\u0442\u044C-\u00FC")});
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(server.Received(0).rfind("HEAD /%D0%BF%D1%83%D1%82%D1%8C-%C3%BC HTTP/1.0\r\n", 0), 0u)
        << server.Received(0);
    EXPECT_EQ(result.Out.toStdString(),
              SuccessReport(url + "%D0%BF%D1%83%D1%82%D1%8C-\xC3\xBC").toStdString());
}

TEST_F(CliProgramTest, TimeoutAndCtrlCAbortASilentServerAndStillReport) {
    const QByteArray aborted = "  Meldung: Connection aborted on request\n";
    {
        for (const auto& [seconds, note] :
             {std::pair("0.3", "Keine vollständige Antwort nach 0.3 Sekunden, die"),
              std::pair("1", "Keine vollständige Antwort nach 1 Sekunde, die")}) {
            TScriptedServer server({Silence()});
            const TProgramResult result =
                Run({"--timeout", seconds, QString::fromStdString(server.Url())});
            EXPECT_EQ(result.ExitCode, 1);
            EXPECT_TRUE(result.Out.contains(aborted)) << result.Out.toStdString();
            EXPECT_TRUE(result.Err.contains(note)) << result.Err.toStdString();
        }
    }
    {
        TScriptedServer server({Silence()});
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        Start({"--get", "-o", folder.filePath(QStringLiteral("body.bin")),
               QString::fromStdString(server.Url())});
        ASSERT_TRUE(testsupport::WaitUntil(
            [&server] { return server.Received(0).find(kHeaderEnd) != std::string::npos; }));
        ASSERT_EQ(::kill(static_cast<pid_t>(Process.processId()), SIGINT), 0);
        const TProgramResult result = Finish();
        EXPECT_EQ(result.Status, QProcess::NormalExit);
        // What a shell reports for a program ended by Ctrl+C.
        EXPECT_EQ(result.ExitCode, 130);
        EXPECT_TRUE(result.Out.contains(aborted)) << result.Out.toStdString();
        EXPECT_TRUE(result.Err.contains("mit Strg+C abgebrochen")) << result.Err.toStdString();
    }
}

// --- lists of addresses ------------------------------------------------------------

// The first address answers only once the second has ended: the second's
// line still comes after the first's. Each failure fills the error column,
// and the server's tabs and control characters stay inside their columns.
TEST_F(CliProgramTest, ListPrintsInInputOrderWithEveryKindOfFailure) {
    std::string refusedPort;
    {
        const TScriptedServer closed({});
        refusedPort = closed.PortStr();
    }
    TScriptedServer late({{TScriptedServer::ExpectUntil(kHeaderEnd), TScriptedServer::WaitGate(1),
                           TScriptedServer::Send(kFullAnswer), TScriptedServer::Close()}});
    // Drain: the server's script ends when the client has closed, after the answer.
    TScriptedServer early({{TScriptedServer::ExpectUntil(kHeaderEnd),
                            TScriptedServer::Send("HTTP/1.0 404 Nicht\tda\x1b[2J\r\n"
                                                  "Content-Type: text/\tplain\r\n\r\n"),
                            TScriptedServer::Drain()}});
    TScriptedServer silent({Silence()});
    const std::string refused = "http://127.0.0.1:" + refusedPort + "/";
    Start({"--brief", "--timeout", "2", QString::fromStdString(late.Url("/doc.html")),
           QString::fromStdString(early.Url("/missing")), QString::fromStdString(refused),
           QString::fromStdString(silent.Url())});
    ASSERT_TRUE(testsupport::WaitUntil([&early] { return early.Done(); }));
    late.OpenGate(1);
    const TProgramResult result = Finish();

    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_TRUE(result.Err.isEmpty()) << result.Err.toStdString();
    const QStringList lines = OutputLines(result);
    ASSERT_EQ(lines.size(), 4) << result.Out.toStdString();
    const QRegularExpression time(QStringLiteral("^\\d+\\.\\d$"));
    const struct {
        std::string Start; // status, address, size, type
        std::string Hops;
        std::string Error;
    } expected[] = {
        {"200\t" + late.Url("/doc.html") + "\t12800\ttext/html", "1", ""},
        {"404\t" + early.Url("/missing") + "\t-\ttext/\\x09plain", "1",
         "http: Nicht\\x09da\\x1b[2J"},
        {"-\t" + refused + "\t-\t-", "1", "connect: Connection refused (Error #10061)"},
        {"-\t" + silent.Url() + "\t-\t-", "1", "timeout: Connection aborted on request"},
    };
    for (qsizetype i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i].toStdString());
        const QStringList columns = lines[i].split(u'\t');
        ASSERT_EQ(columns.size(), 7);
        EXPECT_EQ(columns.mid(0, 4).join(u'\t').toStdString(), expected[i].Start);
        EXPECT_TRUE(time.match(columns[4]).hasMatch());
        EXPECT_EQ(columns[5].toStdString(), expected[i].Hops);
        EXPECT_EQ(columns[6].toStdString(), expected[i].Error);
    }
}

// One client asks the three addresses of one server over one connection.
TEST_F(CliProgramTest, ListKeepsTheConnectionToAServer) {
    const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n";
    TScriptedServer::TScript exchanges;
    for (int i = 0; i < 3; ++i) {
        exchanges.push_back(TScriptedServer::ExpectUntil(kHeaderEnd));
        exchanges.push_back(TScriptedServer::Send(answer));
    }
    TScriptedServer server({exchanges});
    const TProgramResult result =
        Run({"--brief", "--parallel", "1", QString::fromStdString(server.Url("/a")),
             QString::fromStdString(server.Url("/b")), QString::fromStdString(server.Url("/c"))});
    EXPECT_EQ(result.ExitCode, 0) << result.Err.toStdString();
    EXPECT_EQ(OutputLines(result).size(), 3);
    EXPECT_EQ(server.Accepted(), 1u);
    EXPECT_EQ(server.Received(0).rfind("HEAD /a HTTP/1.1\r\n", 0), 0u) << server.Received(0);
}

// Two of the three addresses for the busy host run at once; the other host's
// go on meanwhile. Ctrl+C then ends the run: printed is what was done before
// the first unfinished address.
TEST_F(CliProgramTest, ListLimitsClientsPerHostAndCtrlCKeepsWhatWasDone) {
    const testsupport::TLoopbackListener busy("127.0.0.1");
    TScriptedServer other({Answer(kFullAnswer), Answer(kFullAnswer)});
    const QString busyUrl = QStringLiteral("http://127.0.0.1:%1/").arg(busy.Port());
    Start({"--brief", "--parallel", "8", "--per-host", "2",
           QString::fromStdString(other.Url("/first")), busyUrl + "1", busyUrl + "2", busyUrl + "3",
           QString::fromStdString(other.Url("/last"))});
    std::vector<int> accepted;
    // Takes the connections that are waiting, without blocking.
    const auto acceptAll = [&] {
        pollfd waiting{busy.Fd(), POLLIN, 0};
        while (::poll(&waiting, 1, 0) == 1)
            accepted.push_back(::accept4(busy.Fd(), nullptr, nullptr, SOCK_CLOEXEC));
        return accepted.size();
    };
    // The first address printed, the last one asked of its server.
    QByteArray out;
    EXPECT_TRUE(testsupport::WaitUntil([&] {
        out += Process.readAllStandardOutput();
        return out.contains('\n') && other.Done() && acceptAll() >= 2;
    }));
    EXPECT_EQ(acceptAll(), 2u);
    ASSERT_EQ(::kill(static_cast<pid_t>(Process.processId()), SIGINT), 0);
    const TProgramResult result = Finish();
    for (const int fd : accepted)
        ::close(fd);

    EXPECT_EQ(result.ExitCode, 130);
    out += result.Out;
    EXPECT_EQ(out.count('\n'), 1) << out.toStdString();
    EXPECT_TRUE(out.startsWith(QByteArray::fromStdString("200\t" + other.Url("/first"))))
        << out.toStdString();
    EXPECT_TRUE(result.Err.contains("Die Abfragen wurden mit Strg+C abgebrochen."))
        << result.Err.toStdString();
}

// The arguments first, then the lines of the standard input without blank
// and comment lines: as reports an empty line apart, or as JSON Lines.
TEST_F(CliProgramTest, ListReadsStandardInputAfterTheArguments) {
    for (const bool json : {false, true}) {
        SCOPED_TRACE(json ? "json" : "report");
        TScriptedServer server({Answer(kFullAnswer), Answer(kFullAnswer), Answer(kFullAnswer)});
        Start((json ? QStringList{"--json"} : QStringList()) +
              QStringList{"--input", "-", QString::fromStdString(server.Url("/0"))});
        Process.write(QByteArray::fromStdString("\n# " + server.Url("/comment") + "\n  " +
                                                server.Url("/1") + "  \n\t\n" + server.Url("/2") +
                                                "\n"));
        Process.closeWriteChannel();
        const TProgramResult result = Finish();
        EXPECT_EQ(result.ExitCode, 0) << result.Err.toStdString();
        if (!json) {
            EXPECT_EQ(result.Out.toStdString(),
                      (SuccessReport(server.Url("/0")) + "\n" + SuccessReport(server.Url("/1")) +
                       "\n" + SuccessReport(server.Url("/2")))
                          .toStdString());
            continue;
        }
        const QStringList lines = OutputLines(result);
        ASSERT_EQ(lines.size(), 3) << result.Out.toStdString();
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QJsonParseError error{};
            const QJsonObject object = QJsonDocument::fromJson(lines[i].toUtf8(), &error).object();
            ASSERT_EQ(error.error, QJsonParseError::NoError) << lines[i].toStdString();
            EXPECT_EQ(object["url"].toString().toStdString(), server.Url("/" + std::to_string(i)));
            EXPECT_TRUE(object["ok"].toBool());
        }
    }
}

// An address is asked while the next line is still to come in full, and
// Ctrl+C ends the wait for it.
TEST_F(CliProgramTest, ListAsksEachLineWithoutWaitingForTheNext) {
    TScriptedServer server({Answer(kFullAnswer)});
    Start({"--brief", "--input", "-"});
    // The next line has come only in part.
    Process.write(QByteArray::fromStdString(server.Url("/first") + "\nhttp://127.0.0.1:1/cut-"));
    QByteArray out;
    EXPECT_TRUE(testsupport::WaitUntil([&] {
        out += Process.readAllStandardOutput();
        return out.contains('\n');
    }));
    ASSERT_EQ(::kill(static_cast<pid_t>(Process.processId()), SIGINT), 0);
    const TProgramResult result = Finish();
    EXPECT_EQ(result.ExitCode, 130);
    EXPECT_TRUE(
        (out + result.Out).startsWith(QByteArray::fromStdString("200\t" + server.Url("/first"))))
        << (out + result.Out).toStdString();
}

// --- hostile servers ------------------------------------------------------------

// In scripts and addresses: the ports of the two servers of a case.
constexpr char kPortToken[] = "{port}";
constexpr char kPeerToken[] = "{peer}";
// The sanitizer build's shadow memory and quarantine add about as much again:
// the bound is there to catch growth with the bytes sent, not a few MB.
#ifdef __SANITIZE_ADDRESS__
constexpr long kMaxPeakKiB = 150 * 1024;
#else
constexpr long kMaxPeakKiB = 50 * 1024;
#endif
constexpr std::chrono::milliseconds kQuick{5000};
constexpr char kOkStatus[] = "HTTP/1.0 200 OK\r\n";

std::string Replaced(std::string text, const std::string& token, const std::string& value) {
    for (auto at = text.find(token); at != std::string::npos; at = text.find(token, at))
        text.replace(at, token.size(), value);
    return text;
}

std::string HeaderLines(std::size_t count, std::size_t valueLength = 1) {
    std::string lines;
    for (std::size_t i = 0; i < count; ++i)
        lines += "X-Line-" + std::to_string(i) + ": " + std::string(valueLength, 'v') + "\r\n";
    return lines;
}

std::string Moved(const std::string& location) {
    return "HTTP/1.0 302 Found\r\nLocation: " + location + "\r\n\r\n";
}

// A reply the test must never see asked for.
const TScript kUnused = Answer(kOkStatus);

// Sends its answer and keeps the connection open until the test ends.
TScript KeptOpen(const std::string& answer) {
    return {TScriptedServer::ExpectUntil(kHeaderEnd), TScriptedServer::Send(answer),
            TScriptedServer::WaitGate(1)};
}

// Closes without a byte of an answer.
const TScript kEmptyReply = {TScriptedServer::ExpectUntil(kHeaderEnd), TScriptedServer::Close()};

// An answer with a header line of `bytes` bytes, its CR LF included.
std::string LongLineAnswer(std::size_t bytes) {
    const std::string name = "X-Csp: ";
    return kOkStatus + name + std::string(bytes - name.size() - 2, 'p') + "\r\nServer: s\r\n\r\n";
}

// The error section of a request that ended on this side.
std::string LocalFailure(const std::string& message) {
    return "  Status: Not Found (404)\n  Meldung: " + message + "\n";
}

struct THostileCase {
    const char* Name;
    std::string Address = "http://127.0.0.1:{port}/";
    QStringList Arguments{};
    std::vector<TScript> Main{};
    std::vector<TScript> Peer{};
    std::optional<std::string> Body{}; // --get -o FILE; the file must hold Body
    int ExitCode = 1;
    std::vector<std::string> Shown{}; // parts of standard output
    std::size_t Requests = 1;         // connections accepted by both servers
    std::string LastRequestHas{};
    std::string LastRequestLacks{};
    std::chrono::milliseconds Bound = kQuick;
};

void PrintTo(const THostileCase& c, std::ostream* os) {
    *os << c.Name;
}

// Nothing a server sends may reach the terminal as a control byte: C0 but
// tab and line feed, DEL, and C1 (in UTF-8: C2 80 to C2 9F).
bool HasControlBytes(const QByteArray& out) {
    for (qsizetype i = 0; i < out.size(); ++i) {
        const auto b = static_cast<unsigned char>(out[i]);
        const bool c1 = b == 0xC2 && i + 1 < out.size() &&
                        static_cast<unsigned char>(out[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(out[i + 1]) <= 0x9F;
        if ((b < 0x20 && b != '\t' && b != '\n') || b == 0x7F || c1)
            return true;
    }
    return false;
}

class HostileServerTest : public CliProgramTest,
                          public ::testing::WithParamInterface<THostileCase> {};

TEST_P(HostileServerTest, EndsInTimeWithTheExpectedReport) {
    const THostileCase& c = GetParam();
    TScriptedServer peer(c.Peer);
    std::vector<TScript> scripts = c.Main;
    for (TScript& script : scripts)
        for (TScriptedServer::TStep& step : script)
            step.Data = Replaced(step.Data, kPeerToken, peer.PortStr());
    TScriptedServer server(scripts);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString bodyFile = folder.filePath(QStringLiteral("body.bin"));
    QStringList arguments = c.Arguments;
    if (c.Body)
        arguments << "--get"
                  << "-o" << bodyFile;
    arguments << QString::fromStdString(Replaced(c.Address, kPortToken, server.PortStr()));

    const auto start = std::chrono::steady_clock::now();
    const TProgramResult result = Run(arguments);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    rusage children{};
    ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &children), 0);

    EXPECT_LT(elapsed, c.Bound);
    EXPECT_LT(children.ru_maxrss, kMaxPeakKiB);
    EXPECT_EQ(result.Status, QProcess::NormalExit);
    EXPECT_EQ(result.ExitCode, c.ExitCode) << result.Out.toStdString();
    const std::string out = result.Out.toStdString();
    for (const std::string& part : c.Shown)
        EXPECT_NE(out.find(part), std::string::npos) << part << "\nin:\n" << out;
    EXPECT_FALSE(HasControlBytes(result.Out)) << out;
    EXPECT_EQ(server.Accepted() + peer.Accepted(), c.Requests);
    const std::string last =
        peer.Accepted() > 0 ? peer.Received(0) : server.Received(server.Accepted() - 1);
    if (!c.LastRequestHas.empty()) {
        EXPECT_NE(last.find(c.LastRequestHas), std::string::npos) << last;
    }
    if (!c.LastRequestLacks.empty()) {
        EXPECT_EQ(last.find(c.LastRequestLacks), std::string::npos) << last;
    }
    if (c.Body) {
        QFile written(bodyFile);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll().toStdString(), *c.Body);
    }
}

const std::string kReset = "  Meldung: Connection reset by peer (Error #10054)\n";
const std::string kTooLarge = "  Meldung: HTTP header too large\n";
const std::string kBadPort = "  Meldung: invalid port number\n";
const std::string kBadTarget = "  Meldung: invalid redirection target\n";
const std::string kEscapes = "\\x1b]0;owned\\x07\\x1b[2J\\x9d";
const std::string kEscapeAnswer =
    std::string(kOkStatus) + "Server: \x1b]0;owned\x07\x1b[2J\x9d\r\n\r\n";

// Nothing may be asked of any server.
THostileCase BadPortInAddress(const char* name, const std::string& port) {
    return {.Name = name,
            .Address = "http://127.0.0.1:" + port + "/",
            .Shown = {kBadPort},
            .Requests = 0};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileServerTest,
    ::testing::Values(
        // Header lines without end: the header limit ends it long before the timeout.
        THostileCase{
            .Name = "HeaderFlood",
            .Arguments = {"--timeout", "2"},
            .Main = {{TScriptedServer::ExpectUntil(kHeaderEnd), TScriptedServer::Send(kOkStatus),
                      TScriptedServer::Flood("X-Flood: " + std::string(54, 'f') + "\r\n",
                                             1000000)}},
            .Shown = {kTooLarge},
            .Bound = std::chrono::milliseconds(3000)},
        THostileCase{.Name = "ThousandHeaderLinesFit",
                     .Main = {Answer(kOkStatus + HeaderLines(999) + "\r\n")},
                     .ExitCode = 0,
                     .Shown = {"\nStatus\n  OK (200)\n"}},
        THostileCase{.Name = "ThousandAndOneHeaderLines",
                     .Main = {Answer(kOkStatus + HeaderLines(1000) + "\r\n")},
                     .Shown = {kTooLarge}},
        THostileCase{.Name = "HeaderOverThreeHundredKibibytes",
                     .Main = {Answer(kOkStatus + HeaderLines(40, 8000) + "\r\n")},
                     .Shown = {kTooLarge}},
        // Field names in any case, values without the blanks around them.
        THostileCase{.Name = "FieldNamesInAnyCase",
                     .Main = {Answer("HTTP/1.1 200 OK\r\ncontent-length: 12800\r\n"
                                     "Content-type: text/html\r\nserver: lower/1\r\n"
                                     "DATE: Mon, 07 Dec 2026 20:00:00 GMT\r\n"
                                     "last-modified:Sun, 01 Mar 2026 08:30:00 GMT\r\n\r\n")},
                     .ExitCode = 0,
                     .Shown = {"\nDateigröße\n  12,50 kB\nDateityp\n  text/html\n"
                               "Server-Betriebssystem\n  lower/1\n"
                               "Datum\n  Mon, 07 Dec 2026 20:00:00 GMT\n"
                               "Zuletzt geändert\n  Sun, 01 Mar 2026 08:30:00 GMT\n"}},
        THostileCase{
            .Name = "LowerCaseLocationIsTheTarget",
            .Main = {Answer("HTTP/1.0 301 Moved\r\nlocation: /next\r\n\r\n"), Answer(kOkStatus)},
            .ExitCode = 0,
            .Shown = {"\nStatus\n  OK (200)\nWeiterleitung zu\n  /next\n"},
            .Requests = 2},
        THostileCase{.Name = "TrailingBlanksInAValue",
                     .Main = {Answer(kOkStatus + std::string("Content-Type: text/html; "
                                                             "charset=ISO-8859-4   \r\n\r\n"))},
                     .ExitCode = 0,
                     .Shown = {"\nDateityp\n  text/html; charset=ISO-8859-4\n"}},
        // Interim answers are skipped; their lines stay in the header list.
        THostileCase{.Name = "ContinueBeforeAnError",
                     .Arguments = {"--headers"},
                     .Main = {Answer("HTTP/1.1 100 Continue\r\n\r\n"
                                     "HTTP/1.1 401 Unauthorized\r\nServer: s\r\n\r\n")},
                     .Shown = {"  Status: Unauthorized (401)\n  Meldung: Unauthorized\n",
                               "\nHTTP/1.1 100 Continue\nHTTP/1.1 401 Unauthorized\n"}},
        THostileCase{.Name = "EarlyHintsBeforeTheAnswer",
                     .Main = {Answer("HTTP/1.1 102 Processing\r\n\r\n"
                                     "HTTP/1.1 103 Early Hints\r\nServer: hint/1\r\n"
                                     "Link: </s.css>; rel=preload\r\n\r\n"
                                     "HTTP/1.1 200 OK\r\nServer: final/1\r\n\r\n")},
                     .ExitCode = 0,
                     .Shown = {"\nStatus\n  OK (200)\n", "\nServer-Betriebssystem\n  final/1\n"}},
        THostileCase{.Name = "EmptyReply",
                     .Main = {kEmptyReply},
                     .Shown = {LocalFailure("empty reply from server")}},
        THostileCase{.Name = "EmptyReplyAfterARedirection",
                     .Main = {Answer(Moved("/next")), kEmptyReply},
                     .Shown = {LocalFailure("empty reply from server")},
                     .Requests = 2},
        THostileCase{.Name = "StatusLineWithANegativeCode",
                     .Main = {Answer("HTTP/1.1 -12 OK\r\nServer: s\r\n\r\n")},
                     .Shown = {LocalFailure("invalid status line")}},
        THostileCase{.Name = "StatusLineWithOneDigit",
                     .Main = {Answer("HTTP/1.1 2 OK\r\n\r\n")},
                     .Shown = {LocalFailure("invalid status line")}},
        THostileCase{.Name = "StatusLineWithAHundredDigits",
                     .Main = {Answer("HTTP/1.1 " + std::string(100, '2') + " OK\r\n\r\n")},
                     .Shown = {LocalFailure("invalid status line")}},
        THostileCase{.Name = "Http2StatusLine",
                     .Main = {Answer("HTTP/2 404 Not Found\r\n\r\n")},
                     .Shown = {"  Status: Not Found (404)\n  Meldung: Not Found\n"}},
        // Complete answers on connections the server keeps open end at once.
        THostileCase{.Name = "HeadAnswerOnAConnectionKeptOpen",
                     .Arguments = {"--timeout", "3"},
                     .Main = {KeptOpen(kOkStatus + std::string("Content-Length: 5\r\n\r\n"))},
                     .ExitCode = 0,
                     .Shown = {"\nStatus\n  OK (200)\n"}},
        THostileCase{.Name = "LengthEndsAnAnswerOnAConnectionKeptOpen",
                     .Arguments = {"--timeout", "3"},
                     .Main = {KeptOpen(kOkStatus + std::string("Content-Length: 5\r\n\r\n") +
                                       "12345 and more")},
                     .Body = "12345",
                     .ExitCode = 0,
                     .Shown = {"\nStatus\n  OK (200)\n"}},
        THostileCase{.Name = "NoContentOnAConnectionKeptOpen",
                     .Arguments = {"--timeout", "3"},
                     .Main = {KeptOpen("HTTP/1.1 204 No Content\r\n\r\n")},
                     .Body = "",
                     .ExitCode = 0,
                     .Shown = {"\nStatus\n  No Content (204)\n"}},
        THostileCase{.Name = "EighteenKilobyteHeaderLine",
                     .Main = {Answer(kOkStatus + std::string("Set-Cookie: c=") +
                                     std::string(18000, 'c') + "\r\nServer: s\r\n\r\n")},
                     .ExitCode = 0,
                     .Shown = {"\nServer-Betriebssystem\n  s\n"}},
        THostileCase{.Name = "HundredKibibyteHeaderLine",
                     .Main = {Answer(LongLineAnswer(100 * 1024))},
                     .ExitCode = 0,
                     .Shown = {"\nServer-Betriebssystem\n  s\n"}},
        THostileCase{.Name = "HeaderLineOverHundredKibibytes",
                     .Main = {Answer(LongLineAnswer(100 * 1024 + 1))},
                     .Shown = {LocalFailure("HTTP line too long")}},
        // A line that starts with a blank or a tab continues the one before.
        THostileCase{.Name = "FoldedContentType",
                     .Arguments = {"--headers"},
                     .Main = {Answer(kOkStatus + std::string("Content-Type: text/plain;  \r\n"
                                                             " \t charset=utf-8\r\n\r\n"))},
                     .ExitCode = 0,
                     .Shown = {"\nDateityp\n  text/plain; charset=utf-8\n",
                               "\nContent-Type: text/plain; charset=utf-8\n"}},
        THostileCase{.Name = "FoldedLocation",
                     .Main = {Answer("HTTP/1.0 302 Found\r\nLocation:\r\n /a.txt\r\n\r\n"),
                              Answer(kOkStatus)},
                     .ExitCode = 0,
                     .Shown = {"\nWeiterleitung zu\n  /a.txt\n"},
                     .Requests = 2,
                     .LastRequestHas = "HEAD /a.txt HTTP/1.0\r\n"},
        THostileCase{.Name = "ResetInTheHeader",
                     .Main = {{TScriptedServer::ExpectUntil(kHeaderEnd),
                               TScriptedServer::Send(kOkStatus + std::string("Server: x\r\n")),
                               TScriptedServer::Reset()}},
                     .Shown = {kReset}},
        THostileCase{.Name = "ResetInTheBody",
                     .Main = {{TScriptedServer::ExpectUntil(kHeaderEnd),
                               TScriptedServer::Send(kOkStatus +
                                                     std::string("Content-Length: 1000\r\n\r\n") +
                                                     std::string(100, 'b')),
                               TScriptedServer::Reset()}},
                     .Body = std::string(100, 'b'),
                     .Shown = {kReset}},
        // A reset after the whole answer loses nothing.
        THostileCase{.Name = "ResetAfterACompleteHeadAnswer",
                     .Main = {{TScriptedServer::ExpectUntil(kHeaderEnd),
                               TScriptedServer::Send(kOkStatus + std::string("Server: x\r\n\r\n")),
                               TScriptedServer::Reset()}},
                     .ExitCode = 0},
        THostileCase{.Name = "BodyShortOfItsLength",
                     .Main = {Answer(kOkStatus + std::string("Content-Length: 1000\r\n\r\n") +
                                     std::string(400, 'b'))},
                     .Body = std::string(400, 'b'),
                     .Shown = {"  Meldung: incomplete body: 400 of 1000 bytes received\n"}},
        THostileCase{.Name = "HeadHasNoBodyToMiss",
                     .Main = {Answer(kOkStatus + std::string("Content-Length: 1000\r\n\r\n"))},
                     .ExitCode = 0},
        THostileCase{.Name = "CarriageReturnInLocation",
                     .Main = {Answer(Moved("/a\rX-Injected: 1")), kUnused},
                     .Shown = {kBadTarget}},
        THostileCase{.Name = "NulInLocation",
                     .Main = {Answer(Moved(std::string("/a\0b", 4))), kUnused},
                     .Shown = {kBadTarget}},
        // A line feed ends the location line; what follows is a header line of its own.
        THostileCase{.Name = "LineFeedInLocation",
                     .Main = {Answer(Moved("/a\nX-Evil: 1")), Answer(kOkStatus)},
                     .ExitCode = 0,
                     .Requests = 2,
                     .LastRequestHas = "HEAD /a HTTP/1.0\r\n",
                     .LastRequestLacks = "Evil"},
        THostileCase{.Name = "BlankInLocation",
                     .Main = {Answer(Moved("/a b")), Answer(kOkStatus)},
                     .ExitCode = 0,
                     .Requests = 2,
                     .LastRequestHas = "HEAD /a%20b HTTP/1.0\r\n"},
        THostileCase{.Name = "CredentialsStayOnTheirHost",
                     .Address = "http://user:secret@127.0.0.1:{port}/",
                     .Main = {Answer(Moved("http://localhost:{peer}/x"))},
                     .Peer = {Answer(kOkStatus)},
                     .ExitCode = 0,
                     .Requests = 2,
                     .LastRequestHas = "HEAD /x HTTP/1.0\r\n",
                     .LastRequestLacks = "Authorization"},
        THostileCase{.Name = "CredentialsFollowOnTheSameHost",
                     .Address = "http://user:secret@127.0.0.1:{port}/",
                     .Main = {Answer(Moved("/x")), Answer(kOkStatus)},
                     .ExitCode = 0,
                     .Requests = 2,
                     .LastRequestHas = "\r\nAuthorization: Basic dXNlcjpzZWNyZXQ=\r\n"},
        BadPortInAddress("PortZero", "0"), BadPortInAddress("Port65536", "65536"),
        BadPortInAddress("Port83616", "83616"), BadPortInAddress("PortWithLetters", "80abc"),
        THostileCase{.Name = "PortInLocation",
                     .Main = {Answer(Moved("http://127.0.0.1:65536/")), kUnused},
                     .Shown = {kBadPort}},
        // Almost every redirection to https looks like this first hop.
        THostileCase{.Name = "ReportDescribesTheFinalResponse",
                     .Main = {Answer("HTTP/1.0 301 Moved Permanently\r\nLocation: /final\r\n"
                                     "Content-Type: text/html\r\nContent-Length: 162\r\n"
                                     "Server: redirector/1\r\n\r\n"),
                              Answer(kOkStatus + std::string("Server: final/2\r\n\r\n"))},
                     .ExitCode = 0,
                     .Shown = {"\nWeiterleitung zu\n  /final\nDateigröße\n  <unbekannt>\n"
                               "Dateityp\n  <unbekannt>\nServer-Betriebssystem\n  final/2\n"},
                     .Requests = 2},
        THostileCase{.Name = "HeaderlessAnswerFetchedWithGet",
                     .Main = {Answer("<HTML>\r\n<body>\r\nline\n</body></HTML>")},
                     .Body = "<HTML>\r\n<body>\r\nline\n</body></HTML>",
                     .ExitCode = 0,
                     .Shown = {"\nStatus\n  0\n"}},
        THostileCase{.Name = "EscapeBytesInReportAndHeaders",
                     .Arguments = {"--headers"},
                     .Main = {Answer(kEscapeAnswer)},
                     .ExitCode = 0,
                     .Shown = {"\nServer-Betriebssystem\n  " + kEscapes + "\n",
                               "\nServer: " + kEscapes + "\n"}},
        THostileCase{.Name = "EndlessTlsHandshakeEndsAtTheTimeout",
                     .Address = "https://127.0.0.1:{port}/",
                     .Arguments = {"--timeout", "0.5"},
                     .Main = {{TScriptedServer::Drain()}},
                     .Shown = {"  Meldung: Connection aborted on request\n"}},
        THostileCase{.Name = "EscapeBytesInLines",
                     .Arguments = {"--lines"},
                     .Main = {Answer(kEscapeAnswer)},
                     .ExitCode = 0,
                     .Shown = {">>Server-Betriebssystem<<\n\xC2\xA0 " + kEscapes + "\n"}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(CliProgramTest, UsageErrorsHelpAndVersion) {
    const struct {
        QStringList Arguments;
        const char* Message;
    } usageErrors[] = {
        {{}, "quorvik-cli: Es fehlt die Internet-Adresse (URL).\n"},
        {{"--bogus", "http://a.test/"}, "quorvik-cli: Unbekannte Option „--bogus“.\n"},
        {{"--timeout", "soon", "http://a.test/"}, "quorvik-cli: Ungültige Wartezeit „soon“"},
        {{"--socks", "nowhere", "http://a.test/"},
         "quorvik-cli: Ungültiger SOCKS-Server „nowhere“"},
        {{"--proxy", "ftp://p.test", "http://a.test/"},
         "quorvik-cli: Ungültiger Proxy: erwartet wird HOST[:PORT] oder "
         "SCHEMA://[BENUTZER:PASSWORT@]HOST[:PORT]"},
        {{"--get", "-o", "/nonexistent-folder/body.bin", "http://a.test/"},
         "quorvik-cli: Die Datei „/nonexistent-folder/body.bin“ lässt sich nicht zum Schreiben "
         "öffnen.\n"},
        {{"--json", "--hops", "http://a.test/"},
         "quorvik-cli: Die Option --json lässt sich nicht mit --lines, --headers oder --hops "
         "verbinden.\n"},
        {{"--cacert", "/nonexistent-folder/ca.pem", "https://a.test/"},
         "quorvik-cli: Die Datei „/nonexistent-folder/ca.pem“ lässt sich nicht lesen.\n"},
        {{"--input", "/nonexistent-folder/list.txt"},
         "quorvik-cli: Die Datei „/nonexistent-folder/list.txt“ lässt sich nicht lesen.\n"},
        {{"--per-host", "0", "http://a.test/"},
         "quorvik-cli: Ungültige Anzahl „0“ für --per-host: erwartet wird eine ganze Zahl von 1 "
         "bis 256.\n"},
    };
    for (const auto& c : usageErrors) {
        SCOPED_TRACE(c.Arguments.join(' ').toStdString());
        const TProgramResult result = Run(c.Arguments);
        EXPECT_EQ(result.ExitCode, 2);
        // No report: nothing was asked of any server.
        EXPECT_TRUE(result.Out.isEmpty()) << result.Out.toStdString();
        EXPECT_TRUE(result.Err.startsWith(c.Message)) << result.Err.toStdString();
        EXPECT_TRUE(
            result.Err.endsWith("Aufruf: quorvik-cli [Optionen] URL... (mehr mit --help)\n"));
    }

    const TProgramResult help = Run({"--help"});
    EXPECT_EQ(help.ExitCode, 0);
    EXPECT_TRUE(help.Out.startsWith("Aufruf: quorvik-cli [Optionen] URL...\n"));
    const TProgramResult version = Run({"--version"});
    EXPECT_EQ(version.ExitCode, 0);
    EXPECT_EQ(version.Out.toStdString(), "quorvik-cli 1.01 (Vendrix Quorvik)\n");
}

TEST_F(CliProgramTest, SocksLoginAndHostNameReachTheSocksServerExactly) {
    using namespace std::string_literals;
    using TStep = TScriptedServer::TStep;
    // The scripted peer is the SOCKS server and then, through it, the web server.
    const TStep httpExchange[] = {TScriptedServer::ExpectUntil(kHeaderEnd),
                                  TScriptedServer::Send(kFullAnswer), TScriptedServer::Close()};
    const struct {
        QStringList Options;
        TScript Negotiation;
    } cases[] = {
        {{"--socks-user", "user:pa:s w"},
         {TScriptedServer::Expect("\x05\x01\x02"s), TScriptedServer::Send("\x05\x02"s),
          TScriptedServer::Expect("\x01\x04user\x06pa:s w"s), TScriptedServer::Send("\x01\x00"s),
          TScriptedServer::Expect("\x05\x01\x00\x03\x0eorigin.invalid\x00\x50"s),
          TScriptedServer::Send("\x05\x00\x00\x01\x7f\x00\x00\x01\x1f\x90"s)}},
        {{"--socks-level", "4A", "--socks-user", "id:unused"},
         {TScriptedServer::Expect("\x04\x01\x00\x50\x00\x00\x00\x01id\x00origin.invalid\x00"s),
          TScriptedServer::Send("\x00\x5a\x00\x00\x00\x00\x00\x00"s)}},
    };
    const std::string url = "http://origin.invalid/doc.html";
    // --socks takes the place of the environment's proxy.
    Environment[QStringLiteral("http_proxy")] = QStringLiteral("127.0.0.1:1");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Options.join(' ').toStdString());
        TScript script = c.Negotiation;
        script.insert(script.end(), std::begin(httpExchange), std::end(httpExchange));
        TScriptedServer socks({script});
        const TProgramResult result =
            Run(QStringList{"--socks", QString::fromStdString("127.0.0.1:" + socks.PortStr())} +
                c.Options + QStringList{QString::fromStdString(url)});
        EXPECT_EQ(socks.Failure(), "");
        EXPECT_EQ(result.ExitCode, 0) << result.Out.toStdString();
        EXPECT_EQ(result.Out.toStdString(), SuccessReport(url).toStdString());
    }
}

TEST_F(CliProgramTest, SocksThroughDanteAtLevels5And4) {
    if (testsupport::TDanteServer::Executable().isEmpty())
        GTEST_SKIP() << "danted is not installed (looked in PATH, /usr/sbin and /usr/local/sbin); "
                        "install the Debian package dante-server (scripts/deps.sh lists it)";
    const testsupport::TDanteServer dante;
    ASSERT_TRUE(dante.Running()) << "danted did not start:\n" << dante.Log();
    // danted (1.4.2) does not know SOCKS 4A: it takes the address 0.0.0.1
    // literally and rejects the request, so 4A is checked with the scripted peer.
    const char* const levels[] = {"5", "4"};
    TScriptedServer server({Answer(kFullAnswer), Answer(kFullAnswer)});
    const std::string url = server.Url("/doc.html");
    for (const char* level : levels) {
        SCOPED_TRACE(level);
        const TProgramResult result = Run({"--socks", QString::fromStdString(dante.HostPort()),
                                           "--socks-level", level, QString::fromStdString(url)});
        EXPECT_EQ(result.ExitCode, 0) << result.Out.toStdString() << dante.Log();
        EXPECT_EQ(result.Out.toStdString(), SuccessReport(url).toStdString());
    }
    // Every connection came from danted.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return dante.Connections() == 2; })) << dante.Log();
    EXPECT_EQ(server.Accepted(), 2u);

    // An IPv6 target: SOCKS 5 carries its address, SOCKS 4 cannot.
    if (!testsupport::HasIpv6Loopback())
        return;
    TScriptedServer ipv6({Answer(kFullAnswer)}, "::1");
    const std::string ipv6Url = ipv6.Url("/doc.html");
    const QStringList socks = {"--socks", QString::fromStdString(dante.HostPort()),
                               "--socks-level"};
    const TProgramResult level5 = Run(socks + QStringList{"5", QString::fromStdString(ipv6Url)});
    EXPECT_EQ(level5.Out.toStdString(), SuccessReport(ipv6Url).toStdString()) << dante.Log();
    const TProgramResult level4 = Run(socks + QStringList{"4", QString::fromStdString(ipv6Url)});
    EXPECT_EQ(level4.ExitCode, 1);
    EXPECT_TRUE(
        level4.Out.contains("  Meldung: address type not supported by SOCKS 4 (Error #20019)\n"))
        << level4.Out.toStdString();
    EXPECT_EQ(ipv6.Accepted(), 1u);
}

} // namespace

namespace {

TEST_F(CliProgramTest, HttpsTrustsTheSystemTheCaFileOrWithInsecureAnyCertificate) {
    const testsupport::TTestCertificates certificates;
    ASSERT_EQ(certificates.Failure(), "");
    testsupport::TNginxServer server(certificates.NginxTlsServer("good"));
    ASSERT_EQ(server.Failure(), "");
    QFile file(server.FilePath("www/doc.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("twelve bytes") == 12);
    file.close();
    const QString url = QString("https://localhost:%1/doc.txt").arg(server.Port());
    const QByteArray until = QLocale(QLocale::German, QLocale::Germany)
                                 .toString(QDate::currentDate().addDays(2), "dd.MM.yyyy")
                                 .toUtf8();

    const TProgramResult trusted = Run({"--cacert", certificates.CaFile(), url});
    EXPECT_EQ(trusted.ExitCode, 0) << trusted.Out.toStdString();
    EXPECT_TRUE(trusted.Out.contains("Dateigröße\n  12,00 bytes\n")) << trusted.Out.toStdString();
    EXPECT_TRUE(trusted.Out.contains("\nVerschlüsselung\n  TLSv1.3, TLS_"));
    EXPECT_TRUE(trusted.Out.endsWith("\n  localhost, ausgestellt von Quorvik Test CA, gültig bis " +
                                     until + "\n"))
        << trusted.Out.toStdString();

    const TProgramResult untrusted = Run({url});
    EXPECT_EQ(untrusted.ExitCode, 1);
    EXPECT_TRUE(untrusted.Out.contains(
        "  Meldung: TLS handshake failed: certificate verify failed (unable to get local issuer "
        "certificate) (Error #20100)\n"))
        << untrusted.Out.toStdString();
    EXPECT_FALSE(untrusted.Out.contains("Verschlüsselung"));

    // The hop's session in --json; the failed handshake in both forms.
    const char* failure = "TLS handshake failed: certificate verify failed (unable to get local "
                          "issuer certificate) (Error #20100)";
    for (const bool trust : {true, false}) {
        SCOPED_TRACE(trust);
        const QStringList options =
            trust ? QStringList{"--cacert", certificates.CaFile()} : QStringList{};
        const QJsonObject json = ParsedJson(Run(options + QStringList{"--json", url}));
        const QJsonObject hop = json["hops"][0].toObject();
        EXPECT_EQ(hop["address"], "127.0.0.1");
        EXPECT_EQ(hop["tls"].isNull(), !trust);
        EXPECT_EQ(hop["tls"]["subject"].toString(), trust ? "localhost" : "");
        EXPECT_EQ(hop["time_ms"]["tls"].isDouble(), trust);
        EXPECT_TRUE(hop["time_ms"]["lookup"].isDouble()); // localhost is a name
        ExpectTimesInOrder(hop["time_ms"].toObject());
        EXPECT_EQ(hop["error"], trust ? QJsonValue() : QJsonValue(failure));
        EXPECT_EQ(json["error"]["kind"].toString(), trust ? "" : "tls");
    }
    const QStringList lines = HopLines(Run({"--hops", url}));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("1  Fehler: " + QString(failure) + "  " + url + "  "))
        << lines[0].toStdString();

    const TProgramResult insecure = Run({"--insecure", url});
    EXPECT_EQ(insecure.ExitCode, 0) << insecure.Out.toStdString();
    EXPECT_TRUE(insecure.Out.contains("\nVerschlüsselung\n"));
}

} // namespace
