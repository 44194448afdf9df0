# Runs the layer checks on faults planted for the purpose. The source check runs on small trees
# written here: a tree that keeps the layers must pass, and each planted violation must fail with
# its file named. The Qt-free check runs on two planted libraries the suite builds: one that uses
# a Qt type it reached through a header, one whose link brings Qt in through a library between.
#   cmake -DCHECK=<CheckLayers.cmake> -DQT_FREE_CHECK=<CheckQtFree.cmake> -DWORK=<scratch folder>
#         -DPLANTED_USE=<arguments> -DPLANTED_LINK=<arguments> -P CheckLayersSelfTest.cmake
# (each planted library's arguments to CheckQtFree.cmake joined by "|").
cmake_minimum_required(VERSION 3.25)

set(failures "")

# Writes a tree that keeps the layers, with the extra file (relative path, then its line).
function(write_tree root extra_file extra_line)
  file(REMOVE_RECURSE "${root}")
  file(WRITE "${root}/document/Document.h" "#include \"document/ByteRange.h\"\n#include <span>\n")
  file(WRITE "${root}/find/NeedleSearch.cpp"
       "#include \"find/NeedleSearch.h\"\n#include \"document/Document.h\"\n")
  file(WRITE "${root}/find/BytePattern.cpp" "#include \"platform/Digits.h\"\n")
  file(WRITE "${root}/editor/Form1.cpp"
       "#include \"platform/Form.h\"\n#include \"find/LastSearch.h\"\n#include \"document/Document.h\"\n"
       "#include \"appinfo/AppInfo.h\"\n#include \"Form1.h\"\n#include <string>\n"
       "// A QString would do, but the logic keeps to std::string (see \"QString::number\").\n"
       "/* QByteArray\n   QIcon */\nconst char* kName = \"QString\";\nconst char kQ = 'Q';\n")
  file(WRITE "${root}/search/Form2.h"
       "#include \"platform/Edit.h\"\n#include \"editor/Form1.h\"\n#include \"find/SearchText.h\"\n")
  file(WRITE "${root}/appinfo/AppInfo.cpp"
       "#include \"platform/win/WinApi.h\"\n#include \"appinfo/core/Integer64Text.h\"\n")
  file(WRITE "${root}/appinfo/core/Integer64Text.cpp"
       "#include \"appinfo/core/Integer64Text.h\"\n#include \"platform/Digits.h\"\n")
  file(WRITE "${root}/storage/SafeSave.cpp"
       "#include \"storage/SafeSave.h\"\n#include \"document/FileIdentity.h\"\n#include <fcntl.h>\n")
  file(WRITE "${root}/platform/MemoryStream.cpp" "#include \"storage/SafeSave.h\"\n")
  file(WRITE "${root}/session/FileSession.cpp"
       "#include \"session/FileSession.h\"\n#include \"document/Document.h\"\n"
       "#include \"storage/SafeSave.h\"\n#include \"recovery/RecoveryJournal.h\"\n")
  file(WRITE "${root}/platform/Icon.h" "#include \"platform/qt/CodePage.h\"\n#include <QIcon>\n")
  file(WRITE "${root}/platform/Form.cpp" "#include \"platform/Form.h\"\nQString Caption();\n")
  file(WRITE "${root}/platform/win/Windows.cpp" "#include \"platform/Application.h\"\n")
  file(WRITE "${root}/platform/qt/CodePage.h" "#include <QString>\n")
  file(WRITE "${root}/app/main.cpp"
       "#include <QApplication>\n#include \"search/Form2.h\"\n#include \"platform/qt/CodePage.h\"\n")
  file(WRITE "${root}/demo/guard/main.cpp" "#include \"platform/qt/CodePage.h\"\n#include <QTimer>\n")
  file(WRITE "${root}/demo/guard/GuardForm.cpp"
       "#include \"platform/Form.h\"\n#include \"appinfo/AppInfo.h\"\n")
  file(WRITE "${root}/tests/support/Fixture.cpp"
       "#include \"platform/qt/CodePage.h\"\n#include \"editor/Form1.h\"\n#include <QTest>\n")
  file(WRITE "${root}/build-test/CMakeCache.txt" "")
  file(WRITE "${root}/build-test/editor/moc_Form1.cpp" "#include <QtCore/qmetatype.h>\n")
  if(extra_file)
    file(WRITE "${root}/${extra_file}" "${extra_line}\n")
  endif()
endfunction()

function(expect name extra_file extra_line should_pass)
  set(root "${WORK}/${name}")
  write_tree("${root}" "${extra_file}" "${extra_line}")
  execute_process(COMMAND "${CMAKE_COMMAND}" "-DROOT=${root}" -P "${CHECK}"
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(should_pass AND NOT result EQUAL 0)
    list(APPEND failures "${name}: a tree that keeps the layers failed:\n${output}")
  elseif(NOT should_pass AND result EQUAL 0)
    list(APPEND failures "${name}: the planted ${extra_file} passed")
  elseif(NOT should_pass AND NOT output MATCHES "${extra_file}")
    list(APPEND failures "${name}: the failure does not name ${extra_file}:\n${output}")
  else()
    message(STATUS "${name}: as expected")
  endif()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

# Runs the Qt-free check with a planted library's arguments; it must fail, and its message must
# hold each of the texts that follow.
function(expect_qt_found name arguments)
  string(REPLACE "|" ";" arguments "${arguments}")
  execute_process(COMMAND "${CMAKE_COMMAND}" ${arguments} -P "${QT_FREE_CHECK}"
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(result EQUAL 0)
    list(APPEND failures "${name}: the planted library passed:\n${output}")
  else()
    set(missing "")
    foreach(text IN LISTS ARGN)
      string(FIND "${output}" "${text}" at)
      if(at EQUAL -1)
        list(APPEND missing "${text}")
      endif()
    endforeach()
    if(missing)
      list(JOIN missing "', '" missing)
      list(APPEND failures "${name}: the failure does not name '${missing}':\n${output}")
    else()
      message(STATUS "${name}: as expected")
    endif()
  endif()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

expect(KeptLayers "" "" TRUE)

# Qt outside platform/ and the program entries: by its headers, or by its names alone.
expect(QtHeaderInEditor editor/PageView.cpp "#include <QString>" FALSE)
expect(QtModuleHeaderInFind find/SearchText.h "#  include <QtCore/QByteArray>" FALSE)
expect(LowerCaseQtHeaderInAppinfo appinfo/OnlyOne.cpp "#include <qglobal.h>" FALSE)
expect(QtHeaderInDemoForm demo/guard/GuardForm.h "#include <QSocketNotifier>" FALSE)
expect(QtHeaderInDocument document/FileSource.cpp "#include <QFile>" FALSE)
expect(QtHeaderInSave storage/InPlaceSave.cpp "#include <QFile>" FALSE)
expect(QtCallInSave storage/SaveFiles.cpp "    return QDir::tempPath().toStdString();" FALSE)
expect(QtCallWithoutInclude editor/PageView.cpp "    Cells[0] = QString::number(page).toStdString();" FALSE)
expect(QtNamespaceInSearch search/FindBytesForm.cpp "    if (key == Qt::Key_Escape) Close();" FALSE)
expect(QtMacroInAppinfo appinfo/TryIcon.cpp "    Q_UNUSED(sender);" FALSE)
expect(QtFunctionInFind find/NeedleSearch.cpp "    return qHash (needle);" FALSE)

# platform/qt/ is for platform/ itself and the program entries.
expect(QtHelperInEditor editor/CellValue.h "#include \"platform/qt/CodePage.h\"" FALSE)
expect(QtHelperInAppinfo appinfo/TryIcon.cpp "#include <platform/qt/GridModel.h>" FALSE)

# The folders' allow-list, upwards and across, by every spelling of an include.
expect(EditorFromPlatform platform/Form.cpp "#include \"editor/Form1.h\"" FALSE)
expect(EditorFromPlatformWin platform/win/ShellIcon.cpp "#include <editor/WindowState.h>" FALSE)
expect(PlatformFromDocument document/ByteRange.h "#include \"platform/Types.h\"" FALSE)
expect(EditorFromFind find/LastSearch.h "#include \"editor/WindowState.h\"" FALSE)
expect(DialogsFromFind find/NeedleSearch.h "#include \"search/Form2.h\"" FALSE)
expect(PlatformFromSave storage/SaveJournal.cpp "#include \"platform/MemoryStream.h\"" FALSE)
expect(EditorFromSave storage/SafeSave.h "#include <editor/DocumentSave.h>" FALSE)
expect(EditorFromSession session/FileSession.cpp "#include \"editor/Form1.h\"" FALSE)
expect(PlatformFromSession session/OpenSession.cpp "#include \"platform/FileWatch.h\"" FALSE)
expect(QtFromSession session/FileSession.h "#include <QObject>" FALSE)
expect(SessionFromDocument document/PieceTable.cpp "#include \"session/FileSession.h\"" FALSE)
expect(PlatformFromFind find/ForwardSearch.cpp "#include \"platform/MemoryStream.h\"" FALSE)
expect(DialogsFromEditor editor/FindAgain.cpp "#include \"../search/Form2.h\"" FALSE)
expect(BesideTheIncluder editor/PageView.cpp "#include \"./PageGeometry.h\"" FALSE)
expect(EditorFromAppinfo appinfo/AboutBox.cpp "#include \"editor/Form1.h\"" FALSE)
expect(ComponentFromAppinfoCore appinfo/core/ByteTransform.cpp "#include \"appinfo/AppInfo.h\"" FALSE)
expect(PlatformFromAppinfoCore appinfo/core/CipherTables.cpp "#include \"platform/MemoryStream.h\"" FALSE)
expect(AppFromSearch search/Form2.cpp "#include \"app/StartUp.h\"" FALSE)
expect(EditorFromDemo demo/guard/GuardForm.h "#include \"editor/Form1.h\"" FALSE)
expect(HarnessFromEditor editor/FileSaving.cpp "#include \"tests/support/TempDir.h\"" FALSE)
expect(OursFromSharedHeader platform/Digits.h "#include \"platform/Types.h\"" FALSE)
expect(SourceInUnnamedFolder viewer/Viewer.cpp "#include \"platform/Form.h\"" FALSE)

# Qt in a library that must be free of it: by its symbols, and by its link.
expect_qt_found(QtUseThroughAHeader "${PLANTED_USE}" "PlantedQtUse.cpp.o" "QString::number")
expect_qt_found(QtLinkThroughALibrary "${PLANTED_LINK}"
                "orlimo_planted_qt_link -> orlimo_planted_between -> Qt6::Core")

if(failures)
  list(JOIN failures "\n" listed)
  message(FATAL_ERROR "${listed}")
endif()
