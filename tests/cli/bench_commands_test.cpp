// kvx40-cli diff and ports as a user runs them: real files, a fake /dev and
// /sys tree, and the pseudo-terminal of kvx40-radio.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <fstream>

#include "custdata/customer_data_image.h"
#include "files/customer_data_file.h"
#include "platform/serial_port_list.h"
#include "run_program.h"
#include "sim_radio.h"
#include "temp_dir.h"

namespace kvx {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Runs the built kvx40-cli with `cwd` as its working directory, so a test can name its files as
// plain A.DPC.
test::ProgramRun Cli(const std::vector<std::string>& args, const std::string& cwd) {
  return test::RunProgram(std::string(KVX_BIN_DIR) + "/kvx40-cli", args, cwd);
}

// The search goes on one character after the start of the last match, so overlapping matches count
// too: "aa" in "aaa" gives 2.
std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// ---- diff

class Diff : public ::testing::Test {
 protected:
  // Both files start as copies of one sample, so a difference found later is one the test itself
  // put into B.DPC.
  void SetUp() override {
    fs::copy_file(std::string(KVX_DATA_DIR) + "/SAMPLE.DPC", dir_ / "A.DPC");
    fs::copy_file(std::string(KVX_DATA_DIR) + "/SAMPLE.DPC", dir_ / "B.DPC");
  }
  test::ProgramRun Run(const std::vector<std::string>& args) { return Cli(args, dir_.path()); }
  TempDir dir_;
};

TEST_F(Diff, AFileAgainstItselfIsEqual) {
  auto run = Run({"diff", "A.DPC", "A.DPC"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  // B.DPC is a second file with the same content. Text output for equal files is empty, but --json
  // still writes its members.
  run = Run({"diff", "A.DPC", "B.DPC", "--json"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("\"equal\": true"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\"differences\": []"), std::string::npos) << run.out;
}

TEST_F(Diff, EachKindOfDifferenceIsToldOnce) {
  // Bank 0 holds channels 1..4; the copy gets channel 9 as a fifth.
  const std::vector<std::vector<std::string>> sets = {
      {"2", "0", "1", "0", "12345"},     // a number: channel 2's transmit frequency
      {"1", "0", "2", "0", "\"FIRE X\""},  // a text: channel 3's name
      {"219", "7", "0", "0", "1"},       // a hardware code field: the band
      {"0", "0", "4", "0", "9"},         // a channel added
  };
  // Each row is what follows the file name: the parameter, three indexes and the value. The first
  // becomes `set B.DPC 2 0 1 0 12345`, which the diff reports as parameter 2 (0, 1, 0); place 1
  // counts from zero, hence channel 2.
  for (const auto& s : sets) {
    std::vector<std::string> args = {"set", "B.DPC"};
    args.insert(args.end(), s.begin(), s.end());
    ASSERT_EQ(Run(args).status, 0) << s[0];
  }
  // The notes are changed in this process, by reading the file into the customer data and writing
  // it back. That has to follow the set commands: an image read before them would overwrite their
  // edits.
  ASSERT_EQ(ReadCustomerDataFile(dir_ / "B.DPC"), ResultOk);
  CustomerDataNotes() = "changed notes";
  // The same description, so only the notes differ.
  ASSERT_EQ(WriteCustomerDataFile(dir_ / "B.DPC", "Sample: fire and rescue"), ResultOk);

  const auto run = Run({"diff", "A.DPC", "B.DPC"});
  EXPECT_EQ(run.status, 1) << run.err;
  // The entries end in their newline, so a line with more text behind the value does not match.
  // "notes: " is the exception, a bare start that leaves the wording after it open.
  const char* expected[] = {
      "parameter 2 (0, 1, 0) bank 0 channel 2: transmit frequency: 4820 -> 12345\n",
      "parameter 1 (0, 2, 0) bank 0 channel 3: name: \"FIRE 3\" -> \"FIRE X\"\n",
      "hardware code field 7 frequency_band: \"A9\" (index 2) -> \"B5\" (index 1)\n",
      "bank 0 channel 9: only in B.DPC\n",
      "notes: ",
      "parameter 279 (0, 0, 0) bank channels: 4 -> 5\n",  // the count that follows the added channel
  };
  for (const char* line : expected) EXPECT_EQ(Count(run.out, line), 1u) << line << "\n" << run.out;
  // Nothing else: the added channel's own parameters are not listed one by one.
  EXPECT_EQ(Count(run.out, "\n"), std::size(expected)) << run.out;

  const auto json = Run({"diff", "A.DPC", "B.DPC", "--json"});
  EXPECT_EQ(json.status, 1);
  // Fragments, not the whole document. They also pin the types: numbers stand bare, as 4820, and
  // texts in quotes.
  for (const char* member :
       {"\"equal\": false", "{\"what\": \"channel_only_in_b\", \"bank\": 0, \"number\": 9, \"i2\": 4}",
        "\"name\": \"frequency_band\", \"a\": {\"characters\": \"A9\", \"index\": 2}",
        "\"kind\": \"number\", \"a\": 4820, \"b\": 12345", "\"kind\": \"text\", \"a\": \"FIRE 3\", \"b\": \"FIRE X\"",
        "{\"what\": \"notes\", \"a\": "}) {
    EXPECT_EQ(Count(json.out, member), 1u) << member << "\n" << json.out;
  }
  // The other way round the channel is only in the first file.
  EXPECT_EQ(Count(Run({"diff", "B.DPC", "A.DPC", "--json"}).out, "{\"what\": \"channel_only_in_a\", \"bank\": 0"), 1u);
}

TEST_F(Diff, ChannelsAreMatchedByNumberNotByPlace) {
  // Channels 1 and 2 swap places: the same channels, in another order.
  const auto swap = [&](const char* p, const std::string& first, const std::string& second) {
    // The second index is the place within the bank: `first` goes to place 0 and `second` to place
    // 1.
    ASSERT_EQ(Run({"set", "B.DPC", p, "0", "0", "0", first}).status, 0);
    ASSERT_EQ(Run({"set", "B.DPC", p, "0", "1", "0", second}).status, 0);
  };
  const auto get = [&](const char* p, const char* i2) {
    std::string v = Run({"get", "A.DPC", p, "0", i2}).out;
    // Takes off the newline that ends the output of get, so the value can go back to set as an
    // argument.
    v.pop_back();
    return v;
  };
  // The values are read from A.DPC, which stays as it was, so writing one place of B.DPC cannot
  // spoil the value meant for the other. For parameter 0, the channel number, place 0 gets 2 and
  // place 1 gets 1; a comparison by place would report both.
  for (const char* p : {"0", "1", "2", "3"}) swap(p, get(p, "1"), get(p, "0"));
  const auto run = Run({"diff", "A.DPC", "B.DPC"});
  EXPECT_EQ(run.status, 0) << run.out;
}

TEST_F(Diff, BadUsageAndUnreadableFiles) {
  // No file, one file, three files, and two good files with an option that diff does not have.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"diff"}, {"diff", "A.DPC"}, {"diff", "A.DPC", "B.DPC", "C.DPC"}, {"diff", "A.DPC", "B.DPC", "--bank"}}) {
    const auto run = Run(args);
    EXPECT_EQ(run.status, 2) << args.size();
    EXPECT_NE(run.err.find("usage: kvx40-cli diff A.DPC B.DPC [--json]"), std::string::npos) << run.err;
  }
  // 1 means "differ"; a file that cannot be read is trouble, 2.
  const auto run = Run({"diff", "A.DPC", "MISSING.DPC"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("MISSING.DPC"), std::string::npos) << run.err;
  // Equal files print nothing either, so the exit status is what tells the two outcomes apart.
  EXPECT_EQ(run.out, "");
}

// ---- ports

// A bench PC: an FTDI lead on ttyUSB0, a CH340 lead on ttyACM0 (its sysfs
// device is the interface, one level under the USB device), a UART on
// ttyS0 and the ttyS1 name every PC has with nothing behind it.
class Ports : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path usb = sys() / "devices/pci0000:00/0000:00:14.0/usb1";
    struct Lead {
      const char* tty;
      const char* usb_device;
      const char* device_below;  // the tty's sysfs device below the USB device
      const char* vendor;
      const char* product_id;
      const char* product;
      const char* by_id;
    };
    // The second product text carries an escape sequence on purpose, to see what the listing makes
    // of it. The hex escape ends at the bracket, which is no hex digit.
    const Lead leads[] = {
        {"ttyUSB0", "1-1", "1-1:1.0/ttyUSB0", "0403", "6001", "FT232R USB UART",
         "usb-FTDI_FT232R_USB_UART_A10KZP3E-if00-port0"},
        {"ttyACM0", "1-2", "1-2:1.0", "1a86", "7523", "USB\x1b[2JSerial", "usb-1a86_USB_Serial-if00"},
    };
    fs::create_directories(dev() / "serial/by-id");
    for (const Lead& l : leads) {
      const fs::path device = usb / l.usb_device;
      // This creates the USB device's directory on the way to the one below it. It has to come
      // before the writes, since an output stream does not create directories.
      fs::create_directories(device / l.device_below);
      // The ids are placed at the USB device only, while the tty's link leads one or two levels
      // below it, so they can be found only by climbing from the link's target.
      Write(device / "idVendor", l.vendor);
      Write(device / "idProduct", l.product_id);
      Write(device / "product", l.product);
      fs::create_directories(sys() / "class/tty" / l.tty);
      // The target is relative to the directory that holds the link, so the tree does not depend
      // on where the temporary directory lies. For ttyUSB0 it begins with ../../../devices.
      fs::create_directory_symlink(fs::relative(device / l.device_below, sys() / "class/tty" / l.tty),
                                   sys() / "class/tty" / l.tty / "device");
      Write(dev() / l.tty, "");
      // Two levels up from serial/by-id is the fake /dev itself, so ../../ttyUSB0 leads to the
      // file just written.
      fs::create_symlink(fs::path("../..") / l.tty, dev() / "serial/by-id" / l.by_id);
    }
    // Both names get a file in /dev; the type alone sets them apart, and the 0 must keep ttyS1 out
    // of the listing.
    for (const auto& [tty, type] : {std::pair{"ttyS0", "4"}, std::pair{"ttyS1", "0"}}) {
      fs::create_directories(sys() / "class/tty" / tty);
      Write(sys() / "class/tty" / tty / "type", type);
      Write(dev() / tty, "");
    }
    Write(dev() / "tty0", "");  // not a lead
    // Starts like a lead's name but has no number behind it, so it must not be listed either.
    Write(dev() / "ttyUSBx", "");
  }
  // The newline matches how sysfs attributes end, so the reader has to strip it. The temporary
  // stream closes at the end of the statement, and the file is complete on return.
  static void Write(const fs::path& file, const std::string& text) { std::ofstream(file) << text << "\n"; }
  fs::path dev() const { return dir_ / "dev"; }
  fs::path sys() const { return dir_ / "sys"; }
  // The same two roots that Run passes as options, for a test that calls the library directly.
  DeviceRoots Roots() const { return {dev().string(), sys().string()}; }
  // Takes the arguments by value because the roots are inserted in front of them.
  test::ProgramRun Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"ports", "--dev-root", dev().string(), "--sys-root", sys().string()});
    return Cli(args, dir_.path());
  }
  TempDir dir_;
};

TEST_F(Ports, ListsTheLeadsOfAFakeTree) {
  const auto run = Run({});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string d = dev().string();
  // The product string's escape sequence does not reach the terminal.
  EXPECT_EQ(run.out, d + "/ttyACM0  USB 1a86:7523 USB?[2JSerial\n"
                         "    by-id  " + d + "/serial/by-id/usb-1a86_USB_Serial-if00\n"
                         "    access yes\n" +
                     d + "/ttyS0\n"
                         "    access yes\n" +
                     d + "/ttyUSB0  USB 0403:6001 FT232R USB UART\n"
                         "    by-id  " + d + "/serial/by-id/usb-FTDI_FT232R_USB_UART_A10KZP3E-if00-port0\n"
                         "    access yes\n");
  const auto json = Run({"--json"});
  EXPECT_EQ(json.status, 0);
  // The manufacturer is null because the fixture writes no such attribute for the lead.
  EXPECT_NE(json.out.find("\"device\": \"" + d + "/ttyUSB0\", \"exists\": true, \"by_id\": [\"" + d +
                          "/serial/by-id/usb-FTDI_FT232R_USB_UART_A10KZP3E-if00-port0\"], \"usb_id\": \"0403:6001\", "
                          "\"manufacturer\": null, \"product\": \"FT232R USB UART\", \"access\": true, "
                          "\"join_group\": null, \"advice\": null, \"in_use\": false, \"holders\": []}"),
            std::string::npos)
      << json.out;
  // A udev link is described by the device it leads to.
  fs::create_symlink("ttyUSB0", dev() / "kvx40-lead");
  // The output keeps the name the user gave and takes the USB description from ttyUSB0.
  const auto link = Run({"--device", d + "/kvx40-lead"});
  EXPECT_EQ(link.status, 0);
  EXPECT_NE(link.out.find(d + "/kvx40-lead  USB 0403:6001 FT232R USB UART\n"), std::string::npos) << link.out;
}

TEST_F(Ports, NamesAGroupOnlyWhenJoiningItHelps) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to look at root's files as another user";
  ::chmod(dir_.path().c_str(), 0755);
  ::chmod((dev() / "ttyUSB0").c_str(), 0660);  // group root may read and write
  ::chmod((dev() / "ttyACM0").c_str(), 0600);  // only its owner may
  // Root passes permission checks whatever the mode, so the listing has to run as another user.
  // The checks report through a number instead of assertions: 1 is the list or its access flags, 2
  // the group advice, 3 the owner advice.
  const int status = test::RunUnprivileged([&] {
    const std::vector<SerialPortEntry> found = ListSerialPorts(Roots());
    // ttyACM0, ttyS0, ttyUSB0.
    if (found.size() != 3 || found[0].accessible || found[2].accessible) return 1;
    // With mode 0660 membership of the group is enough. $USER stays as written, for the user's own
    // shell to fill in.
    if (found[2].join_group != "root" || found[2].advice.find("sudo usermod -aG root $USER") == std::string::npos) return 2;
    // With mode 0600 the group has no rights, so no group is named.
    if (!found[0].join_group.empty() || found[0].advice.find("only by its owner root") == std::string::npos) return 3;
    return 0;
  });
  EXPECT_EQ(status, 0);
}

TEST_F(Ports, AMissingDeviceAndBadUsage) {
  const auto run = Run({"--device", dev().string() + "/ttyUSB7"});
  // A named device that is missing gives 1, wrong usage gives 2.
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("no such device: " + dev().string() + "/ttyUSB7"), std::string::npos) << run.err;
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--device"}, {"--bogus"}, {"extra"}}) {
    EXPECT_EQ(Run(args).status, 2) << args[0];
  }
  // The root directory does not exist at all; that counts as a machine without serial devices and
  // still ends with 0.
  const auto empty = Cli({"ports", "--dev-root", dir_ / "nothing"}, dir_.path());
  EXPECT_EQ(empty.status, 0);
  EXPECT_NE(empty.out.find("no serial devices under"), std::string::npos);
}

// A process that holds `device` open, named `name`, until it is destroyed.
class DeviceHolderProcess {
 public:
  // The constructor returns only after the child has tried to open the device and answered through
  // the pipe, so a test can query the device at once. The child takes its name before it answers,
  // so the name is in place by then. If the pipe or the fork fails, opened() stays false.
  DeviceHolderProcess(const std::string& device, const char* name) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::prctl(PR_SET_NAME, name);
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      // O_NOCTTY keeps the device from becoming the child's controlling terminal, and O_NONBLOCK
      // keeps the open from waiting for a carrier.
      const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
      const char answer = fd >= 0 ? 'y' : 'n';
      (void)!::write(ready[1], &answer, 1);
      // The child must never return into the test program it was forked from. It sleeps with the
      // descriptor open until it is killed; the loop covers a pause ended by a handled signal.
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char answer = 'n';
    // With the parent's write end closed, a child that dies before answering gives end of file
    // here, not an endless wait.
    opened_ = pid_ > 0 && ::read(ready[0], &answer, 1) == 1 && answer == 'y';
    ::close(ready[0]);
  }
  ~DeviceHolderProcess() {
    // Without a child there is nothing to end, and kill with -1 would signal every process this
    // user may signal.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  // A copy would kill and wait for the same pid a second time.
  DeviceHolderProcess(const DeviceHolderProcess&) = delete;
  DeviceHolderProcess& operator=(const DeviceHolderProcess&) = delete;
  bool opened() const { return opened_; }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  bool opened_ = false;
};

// The simulated radio keeps its own slave side open: that is no holder. A
// program that opens the device is, by name and pid, in the text and JSON.
TEST(PortsOnARadio, TellsWhichProgramHoldsTheDevice) {
  test::SimRadio radio;
  ASSERT_TRUE(radio.Start({"--link", radio.Link()})) << radio.Error();
  const auto free = Cli({"ports", "--device", radio.Link()}, "/");
  EXPECT_EQ(free.status, 0) << free.err;
  EXPECT_NE(free.out.find("    access yes\n"), std::string::npos) << free.out;
  {
    // The holder lives only in this block. Its destructor waits for the child to end, so the query
    // after the block finds the device released.
    DeviceHolderProcess holder(radio.Link(), "kvx-holder");
    ASSERT_TRUE(holder.opened());
    const std::string who = "kvx-holder (pid " + std::to_string(holder.pid()) + ")";
    const auto text = Cli({"ports", "--device", radio.Link()}, "/");
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("    access in use by " + who + "\n"), std::string::npos) << text.out;
    // The in-use line replaces the plain "access yes".
    EXPECT_EQ(text.out.find("access yes"), std::string::npos) << text.out;
    const auto json = Cli({"ports", "--device", radio.Link(), "--json"}, "/");
    // Access stays true while the device is held: the right to open it and its being in use are
    // separate members.
    EXPECT_NE(json.out.find("\"access\": true, \"join_group\": null, \"advice\": null, \"in_use\": true, "
                            "\"holders\": [{\"pid\": " + std::to_string(holder.pid()) +
                            ", \"program\": \"kvx-holder\"}]}"),
              std::string::npos)
        << json.out;
  }
  const auto again = Cli({"ports", "--device", radio.Link(), "--json"}, "/");
  EXPECT_NE(again.out.find("\"in_use\": false, \"holders\": []"), std::string::npos) << again.out;
  radio.Stop();
}

TEST(PortsOnARadio, DescribesThePseudoTerminalOfTheSimulatedRadio) {
  test::SimRadio radio;
  ASSERT_TRUE(radio.Start({"--link", radio.Link()})) << radio.Error();
  const auto run = Cli({"ports", "--device", radio.Link(), "--json"}, "/");
  EXPECT_EQ(run.status, 0) << run.err;
  // A pseudo-terminal has no USB device behind it and no by-id link, yet it is described as an
  // existing device.
  EXPECT_NE(run.out.find("\"device\": \"" + radio.Link() + "\", \"exists\": true, \"by_id\": [], \"usb_id\": null"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("\"access\": true"), std::string::npos) << run.out;
  radio.Stop();
}

}  // namespace
}  // namespace kvx
