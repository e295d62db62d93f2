#include "orvane/SQLiteTransaction.h"

#include <boost/format.hpp>
#include <boost/throw_exception.hpp>

#include <cstdint>
#include <stdexcept>

namespace orvane::sqlite {

Transaction::Transaction(const ConnectionPtr& owner) : owner_(owner)
{
}

Transaction::~Transaction() = default;

ConnectionPtr Transaction::owner() const
{
    ConnectionPtr connection = owner_.lock();
    if (!connection)
        BOOST_THROW_EXCEPTION(std::runtime_error("transaction: owner is dead"));
    return connection;
}

void Transaction::activate()
{
    if (active_)
        BOOST_THROW_EXCEPTION(std::runtime_error("transaction: already active"));
    active_ = true;
}

void Transaction::commit()
{
    const ConnectionPtr connection = owner();
    LockType lock(*connection);
    commit(lock);
}

void Transaction::commit(const LockType& lock)
{
    if (!active_)
        return;
    do_commit(lock);
    active_ = false;
}

void Transaction::rollback() noexcept
{
    // Without its connection there is nothing left to roll back.
    const ConnectionPtr connection = owner_.lock();
    if (!connection)
        return;
    try {
        LockType lock(*connection);
        rollback(lock);
    } catch (...) {
        // Locking the mutex failed; rollback never fails visibly.
    }
}

void Transaction::rollback(const LockType& lock)
{
    if (!active_)
        return;
    // do_rollback discards failures: a wrong lock would otherwise mark the
    // transaction ended while SQLite stays inside it.
    owner()->checkLock(lock);
    do_rollback(lock);
    active_ = false;
}

void Transaction::do_rollback_impl(const LockType& lock, const std::string& sql) noexcept
{
    try {
        owner()->execute(lock, sql);
    } catch (...) {
        // A rollback that SQLite refuses (the savepoint already ended with
        // its topmost transaction) leaves nothing to undo.
    }
}

void Transaction::rollback_at_end() noexcept
{
    if (active_)
        rollback();
}

TopmostTransaction::TopmostTransaction(const ConnectionPtr& owner, const LockType& lock)
    : Transaction(owner)
{
    owner->execute(lock, "BEGIN TRANSACTION");
    activate();
}

TopmostTransaction::~TopmostTransaction()
{
    rollback_at_end();
}

void TopmostTransaction::do_commit(const LockType& lock)
{
    owner()->execute(lock, "COMMIT TRANSACTION");
}

void TopmostTransaction::do_rollback(const LockType& lock)
{
    do_rollback_impl(lock, "ROLLBACK TRANSACTION");
}

namespace {

// The object's address as 16 upper-case hexadecimal digits.
std::string savepointName(const void* object)
{
    return str(boost::format("%016X") % reinterpret_cast<std::uintptr_t>(object));
}

} // namespace

InnerTransaction::InnerTransaction(const ConnectionPtr& owner, const TransactionPtr& parent,
                                   const LockType& lock)
    : Transaction(owner), parent_(parent), name_(savepointName(this))
{
    owner->execute(lock, str(boost::format("SAVEPOINT sp%1%") % name_));
    activate();
}

InnerTransaction::~InnerTransaction()
{
    rollback_at_end();
}

void InnerTransaction::do_commit(const LockType& lock)
{
    owner()->execute(lock, str(boost::format("RELEASE SAVEPOINT sp%1%") % name_));
}

void InnerTransaction::do_rollback(const LockType& lock)
{
    // ROLLBACK TO keeps the savepoint open; releasing it as well ends it, so
    // a savepoint that began the transaction does not leave it open.
    do_rollback_impl(lock, str(boost::format("ROLLBACK TRANSACTION TO SAVEPOINT sp%1%; "
                                             "RELEASE SAVEPOINT sp%1%")
                                   % name_));
}

} // namespace orvane::sqlite
