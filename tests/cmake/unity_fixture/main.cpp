// Exits 0 only if a() and b() each reached its own helper.
int a();
int b();
int main() { return a() == 1 && b() == 2 ? 0 : 1; }
