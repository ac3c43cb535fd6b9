// The program of a layering check: only its link matters.
int main() { return 0; }
