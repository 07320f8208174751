// The yardstick for a whole session: the full edition's dialogue as a plain C program would
// write it, scanf and fgets in, printf out, and every record appended to the data file with
// one fwrite and an fflush as soon as it is held. It gives the bench's session the same screen
// and the same data file as staff_v3; it does not try to match staff_v3 on input the bench
// never types (bad numbers, over-long lines, a register or data file in trouble). Not part of
// the register.
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int max_staffs = 9000;

// The texts hold what entry stores (at most 15, 3, 29 and 29 bytes) and, with one more byte
// each, what the listing's %16s, %10s and %30s can read back from the file.
struct staff_info {
  int number;
  char name[17];
  char sex[11];
  int age;
  char education[31];
  double wage;
  char address[31];
  int phone;
};

staff_info staffs[max_staffs];
int count;

// Input that ends, or that is not a number, ends the program as the clerk's 0 would.
int read_int() {
  int value = 0;
  if (std::scanf("%d", &value) != 1) std::exit(0);
  return value;
}

double read_wage() {
  double value = 0;
  if (std::scanf("%lf", &value) != 1) std::exit(0);
  return value;
}

int read_char() {
  const int c = std::getchar();
  if (c == EOF) std::exit(0);
  return c;
}

void discard_line() {
  int c = 0;
  while ((c = std::getchar()) != '\n' && c != EOF) {
  }
}

// The rest of the current line, without its line end, cut to what the field can hold.
void read_text(char* field, std::size_t capacity) {
  char line[256];
  if (std::fgets(line, sizeof line, stdin) == nullptr) std::exit(0);
  std::size_t length = std::strcspn(line, "\n");
  if (line[length] != '\n' && !std::feof(stdin)) discard_line();  // a longer line's rest
  if (length >= capacity) length = capacity - 1;
  std::memcpy(field, line, length);
  field[length] = '\0';
}

void staff_look(int end, int start) {
  for (int s = start; s < end; ++s) {
    const staff_info& r = staffs[s];
    std::printf(
        "职工号：%d\n姓名: %s\n性别: %s\n年龄: %d\n学历: %s\n工资: %f\n地址: %s\n号码：%d\n",
        r.number, r.name, r.sex, r.age, r.education, r.wage, r.address, r.phone);
  }
}

void enter_fields(staff_info& r) {
  std::printf("请输入职工号：\n");
  r.number = read_int();
  read_char();  // the line end after the number
  std::printf("请输入姓名：\n");
  read_text(r.name, 16);
  std::printf("请输入性别：\n");
  read_text(r.sex, 4);
  std::printf("请输入年龄：\n");
  r.age = read_int();
  read_char();
  std::printf("请输入学历：\n");
  read_text(r.education, 30);
  std::printf("请输入工资：\n");
  r.wage = read_wage();
  read_char();
  std::printf("请输入地址：\n");
  read_text(r.address, 30);
  std::printf("请输入电话：\n");
  r.phone = read_int();  // its line end stays pending
}

void append(std::FILE* ptr1, const staff_info& r) {
  char line[512];
  const int length =
      std::snprintf(line, sizeof line, "%16d%16s%10s%10d%30s%15f%30s%15d\n", r.number, r.name,
                    r.sex, r.age, r.education, r.wage, r.address, r.phone);
  if (length <= 0) return;
  const std::size_t size = static_cast<std::size_t>(length);
  std::fwrite(line, 1, size < sizeof line ? size : sizeof line - 1, ptr1);
  std::fflush(ptr1);
}

void staff_new(int n) {
  std::FILE* ptr1 = std::fopen("tarvik.txt", "ab");
  if (ptr1 == nullptr) {
    std::fputs("Cannot open file", stdout);
    std::exit(0);
  }
  int go_on = 'e';
  while (go_on == 'e') {
    for (int i = 0; i < n; ++i) {
      if (count == max_staffs) {
        std::printf("登记表已满（最多 9000 条记录），本次录入结束。\n");
        go_on = 0;
        break;
      }
      enter_fields(staffs[count]);
      ++count;
      append(ptr1, staffs[count - 1]);
    }
    if (go_on != 'e') break;
    std::printf("结束请按：o\n");
    discard_line();
    go_on = read_char();
  }
  std::fclose(ptr1);
  std::printf("%d", staffs[0].number);
}

void staff_search(int mode) {
  char text[256];
  int wanted = 0;
  if (mode == 1 || mode == 3) {
    std::printf(mode == 1 ? "输入职工学历:\n" : "输入职工姓名:\n");
    read_char();  // what follows the number read last, normally its line end
    read_text(text, sizeof text);
  } else if (mode == 2) {
    std::printf("输入职工号:\n");
    wanted = read_int();
  } else {
    return;
  }
  bool found = false;
  for (int i = 0; i < count; ++i) {
    const staff_info& r = staffs[i];
    const bool match = mode == 1   ? std::strcmp(r.education, text) == 0
                       : mode == 2 ? r.number == wanted
                                   : std::strcmp(r.name, text) == 0;
    if (!match) continue;
    staff_look(i + 1, i);
    found = true;
    std::printf("该对象的i值为：%d\n", i);
  }
  if (!found) std::printf("查询失败\n");
}

void modify(staff_info& r) {
  for (;;) {
    std::printf("请输入想要修改的信息：1.职工号2.姓名3.性别4.年龄5.学历6.工资7.地址8.号码9.退出\n");
    switch (read_int()) {
      case 1:
        std::printf("请输入职工号：\n");
        r.number = read_int();
        break;
      case 2:
        read_char();
        std::printf("请输入姓名：\n");
        read_text(r.name, 16);
        break;
      case 3:
        read_char();
        std::printf("请输入性别：\n");
        read_text(r.sex, 4);
        break;
      case 4:
        std::printf("请输入年龄：\n");
        r.age = read_int();
        break;
      case 5:
        read_char();
        std::printf("请输入学历：\n");
        read_text(r.education, 30);
        break;
      case 6:
        std::printf("请输入工资：\n");
        r.wage = read_wage();
        break;
      case 7:
        read_char();
        std::printf("请输入地址：\n");
        read_text(r.address, 30);
        break;
      case 8:
        std::printf("请输入电话：\n");
        r.phone = read_int();
        break;
      case 9: return;
      default: break;
    }
  }
}

void staff_DELandMOD(int action) {
  std::printf("请选择要删除和修改对象的查询信息：\n1.职工号\n2.姓名\n3.退出\n");
  const int query = read_int();
  if (query == 1) staff_search(2);
  if (query == 2) staff_search(3);
  std::printf("是否继续执行操作:1.是2.否\n");
  const int confirmation = read_int();
  std::printf("请输入想要执行操作对象的i值：\n");
  const int k = read_int();
  if (confirmation != 1 || (action != 1 && action != 2)) return;
  if (k < 0 || k >= count) {
    std::printf("没有这个 i值的记录，什么都没有改。\n");
    return;
  }
  if (action == 2) {
    modify(staffs[k]);
    return;
  }
  for (int j = k; j < count - 1; ++j) staffs[j] = staffs[j + 1];
  --count;
  staff_look(count, 0);
}

// Line a of the file goes into slot a; lines past the last slot go through a record of their
// own. A record whose age is 0 ends the table unprinted.
void staff_show() {
  std::FILE* ptr1 = std::fopen("tarvik.txt", "rb");
  if (ptr1 == nullptr) {
    std::fputs("Cannot open file", stdout);
    std::exit(1);
  }
  std::printf("职工号%11c姓名%11c性别%6c年龄%8c学历%26c工资%9c地址%27c号码\n", '-', '-', '-', '-',
              '-', '-', '-');
  staff_info beyond{};
  for (int a = 0;; ++a) {
    if (a >= max_staffs) beyond = staff_info{};
    staff_info& r = a < max_staffs ? staffs[a] : beyond;
    if (std::fscanf(ptr1, "%16d%16s%10s%10d%30s%15lf%30s%15d\n", &r.number, r.name, r.sex, &r.age,
                    r.education, &r.wage, r.address, &r.phone) <= 0 ||
        r.age == 0) {
      break;
    }
    std::printf("%-16d%-16s%-10s%-10d%-30s%-15f%-30s%-15d\n", r.number, r.name, r.sex, r.age,
                r.education, r.wage, r.address, r.phone);
  }
  std::fclose(ptr1);
}

}  // namespace

int main() {
  for (;;) {
    std::printf(
        "主菜单:\n请选择您需要的功能:\n录入职工信息请按：1\n浏览职工信息请按: 2\n查询职工信息请按：3\n删除、修改职工信息请按： 4\n读取当前文件内容请按： 5\n退出请按：0\n");
    switch (read_int()) {
      case 1:
        std::printf("请输入输入职工个数:\n");
        staff_new(read_int());
        break;
      case 2: staff_look(count, 0); break;
      case 3:
        std::printf("输入职工学历查询请按：1\n输入职工工号查询：2\n输入职工姓名查询：3\n");
        staff_search(read_int());
        break;
      case 4:
        std::printf("删除信息请按：1\n修改信息请按：2\n");
        staff_DELandMOD(read_int());
        break;
      case 5: staff_show(); break;
      case 0: return 0;
      default: break;
    }
  }
}
