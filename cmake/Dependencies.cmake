# Every library comes from Debian 12; scripts/debian-packages.txt installs them.

# One Boost for the whole project, every component it links: url parses the
# HTTP client's addresses, context runs the stackful coroutines of the Asio
# request performer (boost::asio::spawn).
set(Boost_NO_WARN_NEW_VERSIONS ON)
find_package(Boost 1.81.0 EXACT REQUIRED CONFIG COMPONENTS
    filesystem thread log log_setup locale iostreams serialization regex
    chrono date_time program_options system random url context)

find_package(PkgConfig REQUIRED)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET
    libavcodec libavformat libavutil libswscale libswresample)
pkg_check_modules(LIBEXIF REQUIRED IMPORTED_TARGET libexif)
find_package(SQLite3 REQUIRED)
find_package(JPEG REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(Threads REQUIRED)

# Face detection (slideshow engine), and OpenCV's frontal-face cascade as
# Debian ships it (opencv-data): the application carries it in its "profile"
# bundle; the tests and the face benchmark read this file.
find_package(OpenCV 4.6 REQUIRED COMPONENTS core imgproc objdetect)
find_file(FRAMORY_FACE_CASCADE haarcascade_frontalface_alt.xml
    PATHS /usr/share/opencv4/haarcascades ${OpenCV_INSTALL_PATH}/share/opencv4/haarcascades
    NO_DEFAULT_PATH REQUIRED)

# Audio output of the preview player.
pkg_check_modules(PORTAUDIOCPP REQUIRED IMPORTED_TARGET portaudiocpp)

# The Qt side: base library, GUI toolkit, window host, player, application.
set(QT_DEFAULT_MAJOR_VERSION 5)
find_package(Qt5 5.15 REQUIRED COMPONENTS
    Core Gui Widgets Qml Quick QuickControls2 QuickTest Test Xml Concurrent
    Multimedia Network DBus LinguistTools)

# TLS of the HTTP client (Boost.Asio's SSL layer over OpenSSL 3).
find_package(OpenSSL 3 REQUIRED)

# Content decoding of the HTTP client (gzip, deflate).
find_package(ZLIB REQUIRED)

# The public-suffix list that cookie domains are checked against.
pkg_check_modules(LIBPSL REQUIRED IMPORTED_TARGET libpsl)

# The sealed box of the photo-service password envelope.
pkg_check_modules(LIBSODIUM REQUIRED IMPORTED_TARGET libsodium)
