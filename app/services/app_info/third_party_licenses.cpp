#include "services/app_info/third_party_licenses.h"

namespace zandel {
namespace {

QString lgpl21(const QString& copyright, const QString& subject) {
  return copyright + QStringLiteral("\n\n") + subject +
         QStringLiteral(
             " is free software; you can redistribute it and/or modify it under the terms of the GNU Lesser General "
             "Public License as published by the Free Software Foundation; either version 2.1 of the License, or "
             "(at your option) any later version.\n\n"
             "This library is distributed in the hope that it will be useful, but WITHOUT ANY WARRANTY; without even "
             "the implied warranty of MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE. See the GNU Lesser General "
             "Public License for more details.\n\n"
             "You should have received a copy of the GNU Lesser General Public License along with this library; if "
             "not, see <https://www.gnu.org/licenses/>.");
}

QString bsd2(const QString& copyright) {
  return copyright +
         QStringLiteral(
             "\n\nRedistribution and use in source and binary forms, with or without modification, are "
             "permitted provided that the following conditions are met:\n\n"
             "* Redistributions of source code must retain the above copyright notice, this list of "
             "conditions and the following disclaimer.\n\n"
             "* Redistributions in binary form must reproduce the above copyright notice, this list of "
             "conditions and the following disclaimer in the documentation and/or other materials "
             "provided with the distribution.\n\n"
             "THIS SOFTWARE IS PROVIDED BY THE COPYRIGHT HOLDERS AND CONTRIBUTORS \"AS IS\" AND ANY "
             "EXPRESS OR IMPLIED WARRANTIES, INCLUDING, BUT NOT LIMITED TO, THE IMPLIED WARRANTIES OF "
             "MERCHANTABILITY AND FITNESS FOR A PARTICULAR PURPOSE ARE DISCLAIMED. IN NO EVENT SHALL THE "
             "COPYRIGHT HOLDER OR CONTRIBUTORS BE LIABLE FOR ANY DIRECT, INDIRECT, INCIDENTAL, SPECIAL, "
             "EXEMPLARY, OR CONSEQUENTIAL DAMAGES (INCLUDING, BUT NOT LIMITED TO, PROCUREMENT OF SUBSTITUTE "
             "GOODS OR SERVICES; LOSS OF USE, DATA, OR PROFITS; OR BUSINESS INTERRUPTION) HOWEVER CAUSED "
             "AND ON ANY THEORY OF LIABILITY, WHETHER IN CONTRACT, STRICT LIABILITY, OR TORT (INCLUDING "
             "NEGLIGENCE OR OTHERWISE) ARISING IN ANY WAY OUT OF THE USE OF THIS SOFTWARE, EVEN IF ADVISED "
             "OF THE POSSIBILITY OF SUCH DAMAGE.");
}

}  // namespace

QList<LicenseEntry> engineLicenseEntries() {
  return {
      {{QStringLiteral("libvips")},
       lgpl21(QStringLiteral("Copyright (C) 1999 and later John Cupitt, Kirk Martinez, Joe Padfield and the libvips "
                             "contributors."),
              QStringLiteral("libvips"))},
      {{QStringLiteral("LibRaw")},
       QStringLiteral("LibRaw is dual-licensed under the GNU Lesser General Public License version 2.1 and the Common "
                      "Development and Distribution License version 1.0; it is used here under the former.\n\n") +
           lgpl21(QStringLiteral("Copyright (C) 2008 and later LibRaw LLC."), QStringLiteral("LibRaw"))},
      {{QStringLiteral("SQLite")},
       QStringLiteral("SQLite is in the public domain. Its authors have dedicated it to the public domain and claim "
                      "no rights in it; see the SQLite project's copyright page, "
                      "https://www.sqlite.org/copyright.html.")},
      {{QStringLiteral("xxHash")}, bsd2(QStringLiteral("Copyright (C) 2012 and later Yann Collet."))},
  };
}

}  // namespace zandel
