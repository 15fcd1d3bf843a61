#include <iostream>

int main()
{
  std::cerr << "korvaline-cli: not built yet\n";
  return 1;
}
