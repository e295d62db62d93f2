#pragma once
// Base::Linux::ProcessRunner: how Base::Shell starts programs. The real one
// spawns the argument vector (no shell) and puts pkexec in front when
// administrator rights are asked for and the process is not root; tests
// install a recording stand-in (Backend::setCurrent).
#include "Base/Linux/Backend.h"

#include <QStringList>

#include <memory>

namespace Base::Linux {

class ProcessRunner : public Backend<ProcessRunner> {
public:
    struct Run {
        QStringList argv;        // program and arguments
        bool admin = false;      // with administrator rights
        bool wait = false;       // until it ends (else in the background)
        bool quiet = false;      // output to /dev/null
    };

    virtual ~ProcessRunner() = default;
    // With wait: true when the program exited normally with 0; without: true
    // when it started.
    virtual bool run(const Run& run) = 0;

    // The spawning runner.
    static std::unique_ptr<ProcessRunner> makeDefault();
};

class SpawnRunner : public ProcessRunner {
public:
    explicit SpawnRunner(bool runningAsRoot);
    SpawnRunner();   // asks the system whether the process is root
    bool run(const Run& run) override;

    // The vector actually started: pkexec first for an admin run of a
    // process that is not root.
    QStringList spawnedArgv(const Run& run) const;

private:
    bool runningAsRoot_;
};

} // namespace Base::Linux
