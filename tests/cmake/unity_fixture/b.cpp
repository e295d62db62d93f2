/*
 * Returns 2 through its own file-private helper, which has the same name as the one in a.cpp.
 */
namespace {
int helper() { return 2; }
}
int b() { return helper(); }
