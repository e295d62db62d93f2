#include "support/nginx_file_server.h"

#include "support/file_contents.h"

#include <vector>

namespace framory::test {

NginxFileServer::NginxFileServer(const std::string& root, const std::string& rate)
{
    const std::string prefix = dir_.path().string();
    daemon_ = std::make_unique<LoopbackDaemon>([&](int port) {
        const std::string conf = dir_.file("nginx.conf");
        writeFile(conf, "daemon off;\nmaster_process off;\npid " + prefix + "/nginx.pid;\nerror_log " + prefix +
                            "/error.log warn;\nevents { worker_connections 64; }\nhttp {\n"
                            "  access_log off;\n"
                            "  default_type application/octet-stream;\n"
                            "  client_body_temp_path " + prefix + "/client_body;\n"
                            "  proxy_temp_path " + prefix + "/proxy;\n"
                            "  fastcgi_temp_path " + prefix + "/fastcgi;\n"
                            "  uwsgi_temp_path " + prefix + "/uwsgi;\n"
                            "  scgi_temp_path " + prefix + "/scgi;\n"
                            "  server {\n    listen 127.0.0.1:" + std::to_string(port) + ";\n"
                            "    root " + root + ";\n"
                            "    location /slow/ { alias " + root + "/; limit_rate " + rate + "; }\n"
                            "    location /gzip/ { alias " + root + "/; gzip on; gzip_types *; gzip_min_length 1;"
                            " gzip_comp_level 1; }\n  }\n}\n");
        return std::vector<std::string>{"nginx", "-p", prefix, "-c", conf, "-e", prefix + "/error.log"};
    });
}

} // namespace framory::test
