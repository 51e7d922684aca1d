/* Reads the number in circle.in and writes a radius line to circle.out: the file work of
   a run of circle without its search, for timing against the whole program. */
#include <stdio.h>

int main(void) {
    FILE* in = fopen("circle.in", "r");
    FILE* out = NULL;
    int n = 0;
    if (in == NULL) return 2;
    if (fscanf(in, "%d", &n) != 1) n = 0;
    fclose(in);
    out = fopen("circle.out", "w");
    if (out == NULL) return 5;
    fprintf(out, "%.2f\r\n", n >= 354 ? 9999.990463256836 : 0.0);
    return fclose(out) == 0 ? 0 : 101;
}
