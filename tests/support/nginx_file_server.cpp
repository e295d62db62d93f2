/*
 * Writes an nginx configuration into the object's private folder and hands LoopbackDaemon a lambda
 * that, given a loopback port, finishes that configuration and returns the nginx command line. The
 * configuration serves one root four ways (as is, rate-limited, gzip-compressed, redirected) and
 * logs each answer as "method uri status". accessLog reads that log back, waiting for a line
 * count, and requests splits it into lines.
 */
#include "support/nginx_file_server.h"

#include "support/file_contents.h"
#include "support/loopback_peers.h"

#include <sstream>
#include <vector>

namespace framory::test {

NginxFileServer::NginxFileServer(const std::string& root, const std::string& rate,
                                 const TestCertificates* certificates, const std::string& cipher)
    : tls_(certificates != nullptr)
{
    // Stays empty for plain HTTP, so the server block gets no ssl directives and listen gets no
    // "ssl" flag.
    std::string tls;
    // Only the "localhost" certificate is served; an empty `cipher` leaves the ssl_ciphers line
    // out.
    if (certificates)
        tls = "    ssl_protocols TLSv1.2;\n    ssl_certificate " + certificates->cert("localhost") +
              ";\n    ssl_certificate_key " + certificates->key("localhost") + ";\n" +
              (cipher.empty() ? std::string() : "    ssl_ciphers " + cipher + ";\n");
    // Every pid, log and temp path lives under this prefix, so an nginx run writes nothing outside
    // the private folder.
    const std::string prefix = dir_.path().string();
    daemon_ = std::make_unique<LoopbackDaemon>([&](int port) {
        const std::string conf = dir_.file("nginx.conf");
        writeFile(conf, "daemon off;\nmaster_process off;\npid " + prefix + "/nginx.pid;\nerror_log " + prefix +
                            "/error.log warn;\nevents { worker_connections 64; }\nhttp {\n"
                            "  log_format requests '$request_method $request_uri $status';\n"
                            "  access_log " + prefix + "/access.log requests;\n"
                            "  default_type application/octet-stream;\n"
                            "  client_body_temp_path " + prefix + "/client_body;\n"
                            "  proxy_temp_path " + prefix + "/proxy;\n"
                            "  fastcgi_temp_path " + prefix + "/fastcgi;\n"
                            "  uwsgi_temp_path " + prefix + "/uwsgi;\n"
                            "  scgi_temp_path " + prefix + "/scgi;\n"
                            "  sendfile on;\n  tcp_nopush on;\n"
                            "  server {\n    listen 127.0.0.1:" + std::to_string(port) + (tls_ ? " ssl" : "") +
                            ";\n" + tls + "    root " + root + ";\n"
                            "    location /slow/ { alias " + root + "/; limit_rate " + rate + "; }\n"
                            "    location /gzip/ { alias " + root + "/; gzip on; gzip_types *; gzip_min_length 1;"
                            " gzip_comp_level 1; }\n"
                            "    location /redirect/ {"
                            " rewrite ^/redirect/(https?)/([^/]+)(.*)$ $1://$2$3 redirect; }\n  }\n}\n");
        // With -e, errors raised before the configuration is read also go to the prefix's
        // error.log.
        return std::vector<std::string>{"nginx", "-p", prefix, "-c", conf, "-e", prefix + "/error.log"};
    });
}

std::string NginxFileServer::accessLog(std::size_t atLeast) const
{
    return readFileOnceItHasLines(dir_.file("access.log"), atLeast);
}

std::vector<std::string> NginxFileServer::requests(std::size_t atLeast) const
{
    std::vector<std::string> lines;
    std::istringstream log(accessLog(atLeast));
    // Splits on '\n' with getline, so a final newline adds no empty entry and an empty log gives
    // an empty vector.
    for (std::string line; std::getline(log, line);)
        lines.push_back(line);
    return lines;
}

} // namespace framory::test
