// The least a C++ program linked with a program's libraries does when it starts: what
// the dynamic linker and the C++ run-time cost before and after main.
#include <iostream>

int main() {
  std::cout << "floor\n";
  return 0;
}
