#pragma once
// Transactions handed out by Connection::transaction, already begun. The
// first one on a connection runs BEGIN; one started while that first object
// is active and SQLite is inside its transaction nests as a savepoint. A
// transaction still active when its object goes away is rolled back, so a
// scope left through an exception loses its uncommitted changes:
//
//     auto tx = db->transaction(lock);
//     ... statements ...
//     tx->commit(lock);

#include "orvane/SQLiteConnection.h"

#include <string>

namespace orvane::sqlite {

class Transaction {
public:
    using LockType = Connection::LockType;

    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    virtual ~Transaction();

    // Throws "transaction: owner is dead" when the connection is gone.
    ConnectionPtr owner() const;
    bool active() const { return active_; }
    // Throws "transaction: already active" when active.
    void activate();

    // Only an active transaction commits or rolls back. A failed commit
    // throws and leaves the transaction active.
    void commit();
    void commit(const LockType& lock);
    // Never fails visibly.
    void rollback() noexcept;
    // Throws only for a lock of another connection; SQLite's failures are
    // discarded.
    void rollback(const LockType& lock);

protected:
    explicit Transaction(const ConnectionPtr& owner);

    virtual void do_commit(const LockType& lock) = 0;
    virtual void do_rollback(const LockType& lock) = 0;

    // Runs `sql` through the owner; every failure is discarded.
    void do_rollback_impl(const LockType& lock, const std::string& sql) noexcept;
    // The destructors' rollback: under the connection's own lock, when the
    // transaction is still active and the connection still exists.
    void rollback_at_end() noexcept;

private:
    boost::weak_ptr<Connection> owner_;
    bool active_ = false;
};

class TopmostTransaction : public Transaction {
public:
    ~TopmostTransaction() override;

protected:
    TopmostTransaction(const ConnectionPtr& owner, const LockType& lock);

private:
    void do_commit(const LockType& lock) override;
    void do_rollback(const LockType& lock) override;
};

class InnerTransaction : public Transaction {
public:
    ~InnerTransaction() override;

    // 16 upper-case hexadecimal digits; the savepoint is "sp" + name.
    const std::string& name() const { return name_; }

protected:
    InnerTransaction(const ConnectionPtr& owner, const TransactionPtr& parent, const LockType& lock);

private:
    void do_commit(const LockType& lock) override;
    void do_rollback(const LockType& lock) override;

    TransactionPtr parent_;
    std::string name_;
};

} // namespace orvane::sqlite
