#include <cstdio>

int main()
{
    std::fputs("hba1c-batch: not implemented yet\n", stderr);
    return 2;
}
