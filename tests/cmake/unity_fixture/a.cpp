/*
 * Returns 1 through a helper in an anonymous namespace, private to this file.
 */
namespace {
int helper() { return 1; }
}
int a() { return helper(); }
