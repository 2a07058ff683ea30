// Program entry: the start-up sequence, then the UCI command loop.
int main() { return 0; }
