// The image transfer neither destroys nor leaks: a deletion never removes a
// file that the same save uploaded, a decoded upload name is what the
// rewritten address and a later delete name, paths full of pattern bytes are
// found literally, and the local files a loaded item names are neither
// offered checked nor ever sent unless their bytes are an image.
#include <gtest/gtest.h>

#include <functional>

#include "image_test_support.h"
#include "images/image_patterns.h"
#include "images/images.h"
#include "images/upload_form.h"

namespace pellora {
namespace {

using test::answering;
using test::bodyOf;
using test::pngBytes;
using test::ScriptedServer;
using Names = std::vector<std::string>;

// The file name of an upload request's file part.
std::string uploadedName(const std::string& request) {
  const std::string key = "filename=\"";
  const std::size_t start = bodyOf(request).find(key);
  if (start == std::string::npos) return {};
  const std::string body = bodyOf(request);
  return body.substr(start + key.size(), body.find('"', start + key.size()) - start - key.size());
}

class ImageSafetyTest : public ::testing::Test, protected test::RequestBench {
 protected:
  // The user answers the dialog with `result` after `act` on it; the
  // entries and marks it was offered are kept in `offered`.
  void answerDialog(int result, std::function<void(TUploadForm&)> act = {}) {
    fake.platform.modalPresenter.scripts["UploadForm"] = [this, result, act](ui::Form& form) {
      auto& shown = static_cast<TUploadForm&>(form);
      std::string text;
      for (const ui::Control* list : {&shown.clbImagesDel, &shown.clbImagesUp}) {
        text += list == &shown.clbImagesDel ? "del:" : " | up:";
        for (std::size_t i = 0; i < list->items().size(); ++i) {
          text += " " + list->items()[i] + (list->itemChecked(static_cast<int>(i)) ? "[x]" : "[ ]");
        }
      }
      offered.push_back(text);
      if (act) act(shown);
      return result;
    };
  }
  void load(const std::string& body) {
    context.ContentBody = body;
    transfer.ScanServerImages();
  }
  static std::string img(const std::string& src) { return "<img src=\"" + src + "\">"; }
  std::string serverImg(const std::string& name) const {
    return img(images::ContentsUrl(context.BaseUrl) + name);
  }

  test::ImageDir dir;
  TUploadForm dialog;
  ImageTransfer transfer{http, display, context};
  Names offered;
};

// ---- a deletion never removes what the same save uploaded -----------------

TEST_F(ImageSafetyTest, ADeletionOfANameThisSaveUploadedIsDropped) {
  dir.write("pics/p q.png", pngBytes("new"));
  const std::string encoded = dir.path() + "/pics/p%20q.png";
  const std::string blank = dir.path() + "/pics/p q.png";
  const struct Case {
    const char* why;
    std::string recorded;  // the server image as the loaded item spells it
    std::string listed;    // the local image as the saved document spells it
    bool uploadChecked;
    Names expectedDeletions;
  } cases[] = {
      {"the server image of that name", "p q.png", encoded, true, {}},
      {"an older item's encoded spelling of it", "p%20q.png", blank, true, {}},
      {"the upload unchecked: the deletion stands", "p q.png", encoded, false, {"p q.png"}},
      {"an older spelling, upload unchecked: deleted by its file name",
       "p%20q.png",
       blank,
       false,
       {"p q.png"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ScriptedServer server(test::freeNames(1, {answering("OK")}));
    pointAt(server);
    load(serverImg(c.recorded));
    context.ContentBody = "<p>" + img("file://" + c.listed) + "</p>";
    answerDialog(ui::mrOk,
                 [&c](TUploadForm& d) { d.clbImagesUp.setItemChecked(0, c.uploadChecked); });
    offered.clear();
    ASSERT_TRUE(transfer.TransferImages(&dialog));
    EXPECT_EQ(offered, (Names{"del: " + c.recorded + "[x] | up: " + c.listed + "[x]"}));
    EXPECT_EQ(transfer.pendingDeletions(), c.expectedDeletions);
    ASSERT_EQ(server.requests().size(), c.uploadChecked ? 2u : 1u);
    if (c.uploadChecked) {
      EXPECT_EQ(context.ContentBody, "<p>" + serverImg("p q.png") + "</p>");
    }
  }
}

TEST_F(ImageSafetyTest, ADrivePathUploadKeepsItsServerNameToo) {
  ScriptedServer server(test::freeNames(1));
  pointAt(server);
  load(serverImg("a.jpg") + serverImg("b.jpg"));
  context.ContentBody = img(R"(C:\x\a.jpg)");
  answerDialog(ui::mrOk);
  // The drive path names no file here, so the save stops; what matters is
  // that nothing is queued for deletion.
  EXPECT_FALSE(transfer.TransferImages(&dialog));
  EXPECT_TRUE(transfer.pendingDeletions().empty());
  EXPECT_EQ(images::uploadedFileName(R"(C:\x\a.jpg)"), "a.jpg");
}

// ---- the decoded name: rewritten, recorded and deleted alike ---------------

TEST_F(ImageSafetyTest, AnUploadedNameIsRewrittenDecodedAndALaterDeleteFindsIt) {
  const std::string listed = dir.path() + "/p%20q.png";
  dir.write("p q.png", pngBytes("p"));
  ScriptedServer server(test::freeNames(1, {answering("OK"), answering("OK"), answering("OK")}));
  pointAt(server);
  context.ContentBody = img("file://" + listed);
  answerDialog(ui::mrOk);
  ASSERT_TRUE(transfer.TransferImages(&dialog));
  EXPECT_EQ(uploadedName(server.requests().at(1)), dir.path() + "/p q.png");
  EXPECT_EQ(context.ContentBody, serverImg("p q.png")) << "the name the server stored";

  // The next load records it; removed from the document, it is deleted
  // under the name it was stored as, as is an older item's encoded one.
  load(context.ContentBody + serverImg("r%20s.png"));
  EXPECT_EQ(transfer.ServerImages(), (Names{"p q.png", "r%20s.png"}));
  context.ContentBody = "<p>gone</p>";
  ASSERT_TRUE(transfer.TransferImages(&dialog));
  transfer.DeleteUnusedImages();
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(bodyOf(requests[2]).substr(0, 27), "deleteimage=p%20q%2Epng&aut");
  EXPECT_EQ(bodyOf(requests[3]).substr(0, 27), "deleteimage=r%20s%2Epng&aut");
}

// ---- paths are found literally ---------------------------------------------

TEST_F(ImageSafetyTest, AwkwardFileNamesAreUploadedAndRewrittenLiterally) {
  // An unrelated image whose address the pattern bytes of a path could
  // match if they acted as syntax.
  const std::string bystanders = img("b.png") + img("a.png") + img("cccc.png") + img("x1png");
  const struct Case {
    const char* why;
    std::string onDisk;   // the file's name
    std::string spelled;  // its name in the file address
    std::string address;  // the last segment of the rewritten address
  } cases[] = {
      {"escaped blank and parentheses", "photo (1).png", "photo%20(1).png", "photo (1).png"},
      {"a plus", "a+b.png", "a+b.png", "a+b.png"},
      {"two pluses", "c++.png", "c++.png", "c++.png"},
      {"a bar", "a|b.png", "a|b.png", "a|b.png"},
      {"brackets", "[x].png", "[x].png", "[x].png"},
      {"a star and a caret", "a*^b.png", "a*^b.png", "a*^b.png"},
      {"dollar and braces", "a${1}.png", "a${1}.png", "a${1}.png"},
      {"a point matches only a point", "x.png", "x.png", "x.png"},
      {"a backslash", "a\\b.png", "a\\b.png", "b.png"},
      {"an escaped percent stays escaped in the address", "100%.png", "100%25.png", "100%25.png"},
      {"an escaped escape is not decoded twice", "a%41.png", "a%2541.png", "a%2541.png"},
      {"a question mark and a hash are escaped", "a?#.png", "a%3F%23.png", "a%3F%23.png"},
      {"an ampersand is escaped", "a&amp.png", "a%26amp.png", "a%26amp.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string file = dir.write("awk/" + c.onDisk, pngBytes(c.onDisk));
    const std::string listed = dir.path() + "/awk/" + c.spelled;
    ScriptedServer server(test::freeNames(1, {answering("OK")}));
    pointAt(server);
    load("");
    context.ContentBody = img("file://" + listed) + bystanders + img("file://" + listed);
    answerDialog(ui::mrOk);
    offered.clear();
    ASSERT_TRUE(transfer.TransferImages(&dialog));
    EXPECT_EQ(offered, (Names{"del: | up: " + listed + "[x]"}));
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(uploadedName(server.requests()[1]), file);
    EXPECT_EQ(context.ContentBody, serverImg(c.address) + bystanders + serverImg(c.address));
    // What the server stores is what the address names once decoded.
    EXPECT_EQ(images::serverFileName(c.address), c.onDisk.substr(c.onDisk.rfind('\\') + 1));
  }
}

TEST_F(ImageSafetyTest, ABaseAddressWithPatternBytesMatchesOnlyItself) {
  context.BaseUrl = "http://h/a+b(1)";
  load(img("http://h/a+b(1)/contents/x.gif") + img("http://h/aab1/contents/y.gif") +
       img("http://h/a+b(1/contents/z.gif"));
  EXPECT_EQ(transfer.ServerImages(), (Names{"x.gif"}));
}

// ---- local files named by the loaded item -----------------------------------

TEST_F(ImageSafetyTest, FilesTheLoadedItemNamedStartUncheckedAndMarked) {
  const std::string secret = dir.write("home/.ssh/id_rsa", "-----BEGIN OPENSSH PRIVATE KEY-----");
  const std::string loadedImage = dir.write("home/old.png", pngBytes("old"));
  const std::string added = dir.write("home/new.png", pngBytes("new"));
  const std::string dotted = dir.path() + "/home/x/../.ssh/id%5Frsa";
  // One name check per file: the two spellings of the key are one file.
  ScriptedServer server(test::freeNames(4, {answering("OK")}));
  pointAt(server);
  load(img("file://" + secret) + img("file://" + dotted) + img("file:///proc/self/environ") +
       img("file://" + loadedImage));
  transfer.setLoadedMark("(came with the item)");
  // Saved with the same references plus one added while editing; a loaded
  // reference spelt differently for the same file is still the loaded one.
  context.ContentBody = img("file://" + secret) + img("file:///proc/self/environ") +
                        img("file://" + loadedImage) + img("file://" + added) +
                        img("file://" + dir.path() + "/home/.ssh/id_rsa/../id_rsa");
  answerDialog(ui::mrOk);
  ASSERT_TRUE(transfer.TransferImages(&dialog));
  EXPECT_EQ(offered, (Names{"del: | up: " + secret + " (came with the item)[ ] " +
                            "/proc/self/environ (came with the item)[ ] " + loadedImage +
                            " (came with the item)[ ] " + added + "[x] " + dir.path() +
                            "/home/.ssh/id_rsa/../id_rsa (came with the item)[ ]"}));
  ASSERT_EQ(server.requests().size(), 5u) << "only the image added while editing";
  EXPECT_EQ(uploadedName(server.requests()[4]), added);
  EXPECT_NE(context.ContentBody.find("file://" + secret), std::string::npos);

  // Checked by the user, a loaded image is uploaded under its path, not the
  // entry text with its mark.
  ScriptedServer second(test::freeNames(3, {answering("OK")}));
  pointAt(second);
  answerDialog(ui::mrOk, [](TUploadForm& d) { d.clbImagesUp.setItemChecked(2, true); });
  ASSERT_TRUE(transfer.TransferImages(&dialog));
  ASSERT_EQ(second.requests().size(), 4u);
  EXPECT_EQ(uploadedName(second.requests()[3]), loadedImage);
  EXPECT_EQ(context.ContentBody.find("file://" + loadedImage), std::string::npos);
  EXPECT_TRUE(boxes().empty());
}

TEST_F(ImageSafetyTest, ACheckedFileThatIsNoImageStopsTheSaveBeforeAnyRequest) {
  const std::string image = dir.write("ok.png", pngBytes("ok"));
  const std::string text = dir.write("notes.png", "just text");
  ScriptedServer server(test::freeNames(12));
  pointAt(server);
  load(serverImg("old.gif") + img("file:///proc/self/status"));
  const std::string edited = img("file://" + image) + img("file://" + text) +
                             img("file:///proc/self/status") + img(R"(C:\x\missing.png)");
  const struct Case {
    const char* why;
    std::function<void(TUploadForm&)> act;
    Names expectedBoxes;
  } cases[] = {
      {"a text file added while editing", {}, {"File \"" + text + "\" is not an image!"}},
      {"a /proc file the user checked",
       [](TUploadForm& d) {
         d.clbImagesUp.setItemChecked(1, false);
         d.clbImagesUp.setItemChecked(2, true);
       },
       {"File \"/proc/self/status\" is not an image!"}},
      {"both",
       [](TUploadForm& d) { d.clbImagesUp.setItemChecked(2, true); },
       {"File \"" + text + "\" is not an image!", "File \"/proc/self/status\" is not an image!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    fake.platform.boxes.shown.clear();
    context.ContentBody = edited;
    answerDialog(ui::mrOk, c.act);
    EXPECT_FALSE(transfer.TransferImages(&dialog));
    Names texts;
    for (const auto& box : boxes()) {
      EXPECT_EQ(box.kind, ui::MessageKind::Error);
      EXPECT_EQ(box.buttons, std::vector<ui::MessageButton>{ui::MessageButton::Abort});
      texts.push_back(box.text);
    }
    EXPECT_EQ(texts, c.expectedBoxes);
    EXPECT_EQ(context.ContentBody, edited);
    EXPECT_TRUE(transfer.pendingDeletions().empty());
    transfer.DeleteUnusedImages();
  }
  for (const std::string& request : server.requests()) {
    EXPECT_EQ(request.rfind("GET ", 0), 0u) << "nothing stored, nothing deleted";
  }
}

}  // namespace
}  // namespace pellora
