/*
 * Builds and serves the update site that the manager tests download from, and the one environment
 * they share. UpdateSite stages a <bundle>.app and packs it with the 7z or zip command, writes
 * appcasts pointing at the archives, and puts both in one root that a plain and a TLS nginx server
 * both serve. ManagerRecorder turns a manager's signals into vectors through connections owned by
 * its own QObject, so the connections end with it. env() makes an UpdateEnvironment at first use,
 * which sets HOME and the application names before anything reads them, and a global gtest
 * environment destroys it after the last test.
 */
#include "update_site.h"

#include "support/file_contents.h"
#include "support/run_process.h"

#include "SoftwareUpdate/Appcast.h"

#include "Base/FileSystem.h"
#include "orvane/http/http_requests_pool.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace fs = boost::filesystem;

namespace framory::test {
namespace {

// Returns the hex MD5 of the file's whole contents, the form the appcast's md5 attributes carry.
std::string md5Of(const std::string& path)
{
    return QCryptographicHash::hash(QByteArray::fromStdString(readFile(path)), QCryptographicHash::Md5)
        .toHex()
        .toStdString();
}

std::string randomBytes(std::size_t size)
{
    // The seed is fixed, so the same padding bytes come out on every run while still not
    // compressing.
    std::mt19937 generator(59);
    std::string bytes(size, '\0');
    // Only the low 8 bits of each 32-bit draw are kept.
    for (char& byte : bytes)
        byte = static_cast<char>(generator());
    return bytes;
}

} // namespace

QString installedFolder()
{
    // applicationDirPath() is <folder>/bin, so its parent is the installed folder.
    return QFileInfo(QCoreApplication::applicationDirPath()).path();
}

QString updateFolder()
{
    // This lies below the application data location, which follows the HOME that env() sets.
    return Base::FileSystem::location(QStandardPaths::AppDataLocation, true) + QStringLiteral("/SoftwareUpdate");
}

std::string folderFingerprint(const QString& folder)
{
    std::vector<std::string> lines;
    // Hidden and system entries count, "." and ".." do not, and the walk goes down into every
    // subfolder.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        // Each line holds the path relative to the folder, then Qt's permission flags as one
        // integer.
        std::string line = QDir(folder).relativeFilePath(info.filePath()).toStdString() + " " +
                           std::to_string(static_cast<int>(info.permissions()));
        QFile file(info.filePath());
        // Only regular files that open get a hash. Folders, symbolic links and unreadable files
        // are listed by path and mode alone.
        if (info.isFile() && !info.isSymLink() && file.open(QIODevice::ReadOnly)) {
            QCryptographicHash sha256(QCryptographicHash::Sha256);
            sha256.addData(&file);
            line += " " + sha256.result().toHex().toStdString();
        }
        lines.push_back(line);
    }
    // QDirIterator promises no order, so the lines are sorted; two equal trees then give equal
    // strings.
    std::sort(lines.begin(), lines.end());
    std::string fingerprint;
    for (const std::string& line : lines)
        fingerprint += line + "\n";
    return fingerprint;
}

// root_ is built from dir_, which is declared first and so is constructed first.
UpdateSite::UpdateSite() : root_(dir_.file("www"))
{
    fs::create_directories(root_);
    // The variable is static, so the test CA is set for the whole process once, by the first site
    // made. Later sites do not change it.
    static const bool trusted = ::setenv("SSL_CERT_FILE", certificates_.ca().c_str(), 1) == 0;
    EXPECT_TRUE(trusted);
    // Both servers share the one root, so a file added once can be fetched over HTTP and over
    // HTTPS.
    plain_ = std::make_unique<NginxFileServer>(root_, "64k");
    tls_ = std::make_unique<NginxFileServer>(root_, "64k", &certificates_);
}

std::string UpdateSite::addRelease(const std::string& name, bool lzma, const std::string& bundle,
                                   const std::string& appId, const std::string& record, std::size_t padding,
                                   std::size_t files)
{
    // Each release gets its own stage folder, so two releases packed in one run never mix their
    // files.
    const fs::path stage = dir_.path() / ("stage-" + name);
    const fs::path app = stage / (bundle + ".app");
    const std::string archive = root_ + "/" + name;
    // Made again (a repeated case): from nothing, and not yet run. 7z and
    // zip would update an archive that exists.
    for (const std::string& old : {stage.string(), archive, record, record + ".part"})
        fs::remove_all(old);
    fs::create_directories(app / "bin");
    fs::create_directories(app / "Resources");
    const std::string executable = (app / "bin" / appId).string();
    // The script writes its arguments to record.part and then renames that file to record. A test
    // waiting for record therefore never reads it half written.
    writeFile(executable, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + record +
                              ".part'\nmv '" + record + ".part' '" + record + "'\n");
    // The script is made executable so the installed bundle can be launched.
    fs::permissions(executable, fs::perms(0755));
    writeFile((app / "Resources/readme.txt").string(), "Framory 2.0.0\n");
    // Random bytes keep the archive at least `padding` bytes large, whatever packer is used.
    if (padding)
        writeFile((app / "Resources/padding.bin").string(), randomBytes(padding));
    if (files)
        fs::create_directories(app / "Resources/many");
    // Each numbered file holds its own number as text; for example, many/12 holds "12".
    for (std::size_t i = 0; i < files; ++i)
        writeFile((app / "Resources/many" / std::to_string(i)).string(), std::to_string(i));
    // For 7z, -snl keeps symbolic links as links, -bd and -bso0 silence progress and output, and
    // -m0=lzma sets the method. For zip, -q is quiet, -r recurses and -y stores links as links.
    const std::vector<std::string> pack =
        lzma ? std::vector<std::string>{"7z", "a", "-snl", "-bd", "-bso0", "-m0=lzma", archive, "."}
             : std::vector<std::string>{"zip", "-qry", archive, "."};
    // sh -c runs the packer inside the stage folder. $0 is the stage path and "$@" is the packer's
    // command, so the archive holds <bundle>.app at its top and paths with spaces stay whole.
    std::vector<std::string> command{"sh", "-c", "cd \"$0\" && exec \"$@\"", stage.string()};
    command.insert(command.end(), pack.begin(), pack.end());
    const ProcessResult packed = runProcess(command);
    EXPECT_EQ(packed.exitCode, 0) << packed.errors;
    // The hash is taken after packing, so it matches the exact bytes that nginx serves.
    return md5Of(archive);
}

std::string UpdateSite::addFile(const std::string& name, const std::string& source)
{
    // overwrite_existing lets a repeated case replace the file it copied before.
    fs::copy_file(source, root_ + "/" + name, fs::copy_options::overwrite_existing);
    return md5Of(root_ + "/" + name);
}

void UpdateSite::addAppcast(const std::string& name, const std::string& archiveUrl, bool lzma, const std::string& md5)
{
    // An lzma release uses sparkle:urlLzma and sparkle:md5Lzma; a zip uses url and md5. An empty
    // md5 drops the attribute, so a zip with md5 "ab" gives <enclosure url="…" md5="ab"/>.
    const std::string enclosure =
        lzma ? "<enclosure sparkle:urlLzma=\"" + archiveUrl + "\"" +
                   (md5.empty() ? "" : " sparkle:md5Lzma=\"" + md5 + "\"") + "/>"
             : "<enclosure url=\"" + archiveUrl + "\"" + (md5.empty() ? "" : " md5=\"" + md5 + "\"") + "/>";
    // The sparkle prefix is bound to "s", the same binding that offeredPatch writes.
    writeFile(root_ + "/" + name,
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rss version=\"2.0\" xmlns:sparkle=\"s\"><channel>"
              "<item><title>Framory 2.0.0</title><sparkle:version>2.0.0</sparkle:version>" +
                  enclosure + "<description>what is new</description></item></channel></rss>\n");
}

ManagerRecorder::ManagerRecorder(SoftwareUpdate::Manager& manager)
{
    using SoftwareUpdate::Manager;
    // note(name) returns a slot that only appends the name. It keeps the pointer, so it is only
    // given string literals.
    const auto note = [this](const char* name) { return [this, name] { signalNames.push_back(name); }; };
    // Every connection uses context_ as its context object, so all of them end when the recorder
    // is destroyed, even if the manager lives on. The state is read when the signal is emitted.
    QObject::connect(&manager, &Manager::stateChanged, &context_, [this, &manager] {
        signalNames.push_back("stateChanged");
        states.push_back(manager.state());
    });
    QObject::connect(&manager, &Manager::checkStarted, &context_, note("checkStarted"));
    QObject::connect(&manager, &Manager::updateNotAvailable, &context_, note("updateNotAvailable"));
    QObject::connect(&manager, &Manager::updateAvailable, &context_, [this](const SoftwareUpdate::Patch& patch) {
        signalNames.push_back("updateAvailable");
        offered = patch;
    });
    QObject::connect(&manager, &Manager::updateFailed, &context_, [this](Manager::Error error, const QString& description) {
        signalNames.push_back("updateFailed");
        failures.emplace_back(error, description);
    });
    QObject::connect(&manager, &Manager::downloadProgress, &context_, [this](qlonglong received, qlonglong total) {
        // A run of progress signals is named only once, while every value is kept. For example,
        // three downloadProgress emissions in a row add one name and three pairs.
        if (signalNames.empty() || signalNames.back() != "downloadProgress")
            signalNames.push_back("downloadProgress");
        downloads.emplace_back(received, total);
    });
    QObject::connect(&manager, &Manager::downloadCompleted, &context_, note("downloadCompleted"));
    QObject::connect(&manager, &Manager::extractProgress, &context_, [this](int percent) {
        if (signalNames.empty() || signalNames.back() != "extractProgress")
            signalNames.push_back("extractProgress");
        extracts.push_back(percent);
    });
    QObject::connect(&manager, &Manager::extractCompleted, &context_, note("extractCompleted"));
    QObject::connect(&manager, &Manager::quitRequested, &context_, note("quitRequested"));
}

int ManagerRecorder::count(const std::string& name) const
{
    // Counts whole-name matches, so a progress run counts as one.
    return static_cast<int>(std::count(signalNames.begin(), signalNames.end(), name));
}

SoftwareUpdate::Patch offeredPatch(const std::string& items)
{
    // The query is fixed to version 2.0.1.1055 on linux-64, the installed version the view tests
    // also pass.
    SoftwareUpdate::AppcastQuery query;
    query.appVersion = QStringLiteral("2.0.1.1055");
    query.platform = QStringLiteral("linux-64");
    const SoftwareUpdate::AppcastResult result = SoftwareUpdate::readAppcast(
        QByteArray::fromStdString("<?xml version=\"1.0\"?>\n<rss xmlns:sparkle=\"s\"><channel>" + items +
                                  "</channel></rss>"),
        query);
    // A failed expectation does not stop the function; the result's patch is still returned.
    EXPECT_EQ(result.outcome, SoftwareUpdate::AppcastResult::Found) << result.error.toStdString();
    return result.patch;
}

bool waitFor(const std::function<bool()>& condition, int milliseconds)
{
    // qWaitFor processes events while it polls, so queued signals and network replies are handled
    // during the wait.
    return QTest::qWaitFor(condition, milliseconds);
}

bool logged(NginxFileServer& server, const std::string& line)
{
    // Compares whole lines against a copy of nginx's request log, so "GET /x.zip 200" does not
    // match a 206 for the same path.
    const std::vector<std::string> requests = server.requests();
    return std::find(requests.begin(), requests.end(), line) != requests.end();
}

int requestCount(NginxFileServer& server, const std::string& path)
{
    int count = 0;
    for (const std::string& line : server.requests())
        count += line.rfind("GET " + path + " ", 0) == 0 ? 1 : 0;
    return count;
}

// homePath is built from home, which the struct declares first. The space in the folder name
// reaches every path below HOME.
UpdateEnvironment::UpdateEnvironment() : homePath((home.path() / "home with space").string())
{
    fs::create_directories(homePath);
    ::setenv("HOME", homePath.c_str(), 1);
    // The XDG variables are removed so Qt's standard locations are derived from HOME alone.
    for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        ::unsetenv(variable);
    QCoreApplication::setOrganizationName(QStringLiteral("Framory Tests"));
    QCoreApplication::setApplicationName(QStringLiteral("Framory"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0"));
    // The pool is made from context, which is declared before it, so the pool is destroyed first.
    pool = QSharedPointer<orvane::http::HttpRequestsPool>::create(context, 4);
    // Analytics is initialised with a null pool, and the observer below collects each event into
    // events.
    Base::SafeSingletonWithArgs<Feedback::Analytics>::initialize(
        QSharedPointer<orvane::http::HttpRequestsPool>(), QString(), QStringLiteral("client"),
        QStringLiteral("Framory"), QStringLiteral("1.0.0"), Feedback::Analytics::OrvaneBackend);
    Feedback::Analytics::setObserver([this](const Feedback::Analytics::Event& event) { events.push_back(event); });
}

UpdateEnvironment::~UpdateEnvironment()
{
    // The observer captures this, so it is cleared before the struct goes.
    Feedback::Analytics::setObserver({});
}

namespace {

std::unique_ptr<UpdateEnvironment>& madeEnvironment()
{
    // This pointer is held in a function-local static so that EnvironmentEnd can reset it while
    // tests still run.
    static std::unique_ptr<UpdateEnvironment> made;
    return made;
}

// The HTTP context's thread writes to the log as it ends: it must end while
// the log still exists, before static objects go.
class EnvironmentEnd : public testing::Environment {
public:
    // Runs after the last test, so ~UpdateEnvironment runs before static destructors do.
    void TearDown() override { madeEnvironment().reset(); }
};
// Registered during static initialisation; gtest takes ownership of the object.
testing::Environment* const kEnvironmentEnd = testing::AddGlobalTestEnvironment(new EnvironmentEnd);

} // namespace

UpdateEnvironment& env()
{
    // Made on the first call only. Every later call returns the same environment until
    // EnvironmentEnd resets it.
    if (!madeEnvironment())
        madeEnvironment() = std::make_unique<UpdateEnvironment>();
    return *madeEnvironment();
}

} // namespace framory::test
