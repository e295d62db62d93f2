#pragma once
// What the update manager tests stand on: nginx serving the appcasts and
// release archives the tests make (plain HTTP, and one over TLS), the
// application's places, and a recorder of the manager's signals.
#include "SoftwareUpdate/Manager.h"

#include "Feedback/Analytics.h"

#include "support/loopback_peers.h"
#include "support/nginx_file_server.h"
#include "support/temp_dir.h"

#include <QObject>
#include <QSharedPointer>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvane::http {
class HttpRequestsPool;
}

namespace framory::test {

// The program's own folder, laid out as an installed application
// (<folder>/bin/softwareupdate_tests), and where the manager keeps its files.
QString installedFolder();
QString updateFolder();

// Every file below a folder with its SHA-256, and every entry's kind and
// mode: what must not change.
std::string folderFingerprint(const QString& folder);

class UpdateSite {
public:
    UpdateSite();

    // A release of version 2.0.0: <bundle>.app with bin/<appId> (a script
    // that writes its arguments, one per line, to `record`), resources and
    // `padding` bytes of incompressible data, packed as 7z (lzma) or zip
    // into the site's file `name` (in place of one made before, with
    // `record` removed). Returns the archive's MD5 in hex.
    std::string addRelease(const std::string& name, bool lzma, const std::string& bundle, const std::string& appId,
                           const std::string& record, std::size_t padding = 0,
                           std::size_t files = 0);
    // An archive copied from a file as it is; returns its MD5.
    std::string addFile(const std::string& name, const std::string& source);
    // An appcast of one item, version 2.0.0, whose archive is `archiveUrl`
    // with `md5` ("" leaves the attribute out).
    void addAppcast(const std::string& name, const std::string& archiveUrl, bool lzma, const std::string& md5);

    const std::string& root() const { return root_; }
    NginxFileServer& plain() { return *plain_; }
    NginxFileServer& tls() { return *tls_; }

private:
    TempDir dir_;
    std::string root_;
    TestCertificates certificates_;
    std::unique_ptr<NginxFileServer> plain_;
    std::unique_ptr<NginxFileServer> tls_;
};

// Everything a manager emits, in order, while the recorder lives.
class ManagerRecorder {
public:
    explicit ManagerRecorder(SoftwareUpdate::Manager& manager);

    std::vector<std::string> signalNames;
    std::vector<SoftwareUpdate::Manager::State> states;
    std::vector<std::pair<SoftwareUpdate::Manager::Error, QString>> failures;
    std::vector<std::pair<qlonglong, qlonglong>> downloads;
    std::vector<int> extracts;
    SoftwareUpdate::Patch offered;

    int count(const std::string& name) const;

private:
    QObject context_;
};

// The release an appcast of these <item>s offers to version 2.0.1.1055 on
// "linux-64" (a user's check); fails the test when it offers none.
SoftwareUpdate::Patch offeredPatch(const std::string& items);

// Runs the event loop until `condition` holds; false when it never did.
bool waitFor(const std::function<bool()>& condition, int milliseconds = 120000);

// nginx logged exactly this request line ("GET /x.zip 200").
bool logged(NginxFileServer& server, const std::string& line);
// How many GETs of `path` nginx answered, whatever the status (a repeated
// case finds those of its earlier runs).
int requestCount(NginxFileServer& server, const std::string& path);

// One environment per program: HOME with a space in it (the update folder
// lies below it), the site, the HTTP context and the analytics observer.
// Made at first use; ended after the last test, before static objects go.
struct UpdateEnvironment {
    TempDir home;
    std::string homePath;
    UpdateSite site;
    orvane::http::HttpApplicationContext context;
    QSharedPointer<orvane::http::HttpRequestsPool> pool;
    std::vector<Feedback::Analytics::Event> events;

    UpdateEnvironment();
    ~UpdateEnvironment();
};

UpdateEnvironment& env();

} // namespace framory::test
