#pragma once
// band_workers: a fork-join team for splitting one picture into row bands.
// The calling thread works too, so a team of n uses n - 1 helper threads;
// run() returns when every band is done. The helpers inherit the priority of
// the thread that makes the team: the bands are due when its frame is.

#include <cstddef>
#include <functional>
#include <memory>

namespace orvane::media::slideshow2 {

class band_workers {
public:
    // `threads` counts the caller; 0 or 1 starts no helper.
    explicit band_workers(unsigned threads);
    // Joins the helpers. Must not run while run() does.
    ~band_workers();
    band_workers(const band_workers&) = delete;
    band_workers& operator=(const band_workers&) = delete;

    unsigned threads() const;

    // Calls work(band) once for each band in [0, bands), spread over the
    // helpers and the caller, bands taken in ascending order as threads
    // become free. `work` must not throw. One run at a time.
    void run(std::size_t bands, const std::function<void(std::size_t)>& work);

private:
    struct team;
    std::unique_ptr<team> team_;
};

} // namespace orvane::media::slideshow2
