#pragma once
// The MD5 sinks: one hands out the digest, one checks it against an expected
// one. Both digest the caller's bytes in place, without copying them.

#include "md5/md5.h"
#include "orvane/output_stream.h"

namespace orvane {

// The part both sinks share: digest, then pass on to the target.
class Md5Tee {
public:
    explicit Md5Tee(const boost::shared_ptr<OutputStream>& target);

    size_t write(size_t size, char* data);
    void close();
    void flush();

    md5_state_t state;

private:
    boost::shared_ptr<OutputStream> target_;
};

class Md5HashOutputStream : public HashOutputStream {
public:
    explicit Md5HashOutputStream(const boost::shared_ptr<OutputStream>& target);

    size_t write(size_t size, char* data) override;
    void close() override;
    void flush() override;
    // Finishes a copy of the state: the stream's own digest goes on.
    std::vector<unsigned char> hash() override;

private:
    Md5Tee tee_;
};

class CheckedOutputStreamMD5 : public CheckedOutputStream {
public:
    CheckedOutputStreamMD5(const boost::shared_ptr<OutputStream>& target,
                           const std::array<unsigned char, 16>& expected);

    size_t write(size_t size, char* data) override;
    void close() override;
    void flush() override;
    // Spends the stream's state: later writes and checks see a spent digest.
    bool check() override;

private:
    Md5Tee tee_;
    std::array<unsigned char, 16> expected_;
};

} // namespace orvane
